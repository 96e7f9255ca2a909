/*
 * Turns filter text such as Qty > 5 AND Name <> 'x' into a tree of nodes and runs it over a
 * table's rows. A recursive-descent parser reads one token ahead, resolves field names against the
 * store and picks a node class from the column type and the constant. Rows are then tested singly
 * through eval() or in bulk through select(), which appends the ids that pass in input order.
 * Nodes point straight at the store's columns, so the columns must outlive the filter. Text that
 * does not parse ends in a DataSetError.
 */
#include "filterexpression.h"
#include "hugepages.h"

#include <cmath>
#include <cstring>

namespace kv::dataset {

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// c is a three-way result: negative when the left side sorts first, zero when equal, positive when
// it sorts after. With c = -1, Lt, Le and Ne hold.
bool applyOp(Op op, int c)
{
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

// Gives the operator to use once the operands are swapped, so a constant on the left can use the
// field-against-constant nodes: 5 < Qty becomes Qty > 5. Eq and Ne read the same both ways.
Op mirror(Op op)
{
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Gt:
        return Op::Lt;
    case Op::Le:
        return Op::Ge;
    case Op::Ge:
        return Op::Le;
    default:
        return op;
    }
}

// One condition of the tree. The default select() calls eval() row by row, and a node overrides it
// where a bulk pass can do better. The output is appended to, not cleared, so a caller that wants
// only this node's rows passes an empty vector.
struct Node {
    virtual ~Node() = default;
    virtual bool eval(RowId r) const = 0;
    virtual void select(const RowId *in, std::size_t n, std::vector<RowId> &out) const
    {
        for (std::size_t i = 0; i < n; ++i)
            if (eval(in[i]))
                out.push_back(in[i]);
    }
};

struct TrueNode final : Node {
    bool eval(RowId) const override { return true; }
};

struct AndNode final : Node {
    std::vector<std::unique_ptr<Node>> parts;
    bool eval(RowId r) const override
    {
        for (const auto &p : parts)
            if (!p->eval(r))
                return false;
        return true;
    }
    // Each part narrows what the one before it kept.
    void select(const RowId *in, std::size_t n, std::vector<RowId> &out) const override
    {
        // The parts write to scratch lists rather than to out, because a row that a later part
        // drops must not reach the caller.
        std::vector<RowId> kept, next;
        // A part keeps at most the rows it is given, so n is enough and the buffer does not move
        // after the huge-page hint.
        kept.reserve(n);
        adviseHugePages(kept.data(), n * sizeof(RowId));
        // Needs at least one part. parseAnd() builds this node only after seeing an AND, so there
        // are two or more.
        parts.front()->select(in, n, kept);
        for (std::size_t i = 1; i < parts.size() && !kept.empty(); ++i) {
            next.clear();
            if (next.capacity() < kept.size()) {
                next.reserve(kept.size());
                adviseHugePages(next.data(), kept.size() * sizeof(RowId));
            }
            parts[i]->select(kept.data(), kept.size(), next);
            // The old list becomes the next scratch buffer. With 1000 rows in and 400 kept by the
            // first part, the second part writes to a new buffer for 400 and the third reuses the
            // one for 1000, so the reserve above runs for the second part at most.
            kept.swap(next);
        }
        out.insert(out.end(), kept.begin(), kept.end());
    }
};

// Keeps the row-by-row select(): eval() stops at the first part that holds, so a row matching
// several parts is still appended once and in its place.
struct OrNode final : Node {
    std::vector<std::unique_ptr<Node>> parts;
    bool eval(RowId r) const override
    {
        for (const auto &p : parts)
            if (p->eval(r))
                return true;
        return false;
    }
};

// Plain inversion, nulls included. A null Qty fails Qty > 1, so NOT Qty > 1 keeps it, while Qty <=
// 1 does not.
struct NotNode final : Node {
    std::unique_ptr<Node> inner;
    bool eval(RowId r) const override { return !inner->eval(r); }
};

// A numeric field against a number: the hot path of every line and DIY filter.
template <typename T> struct NumConstNode final : Node {
    const NumericColumn<T> *col;
    Op op;
    // The constant in two forms. kd is filled in either way, because a float column compares with
    // it even when the constant was written as 5; ki counts only when integral is set.
    double kd;
    qint64 ki;
    bool integral;
    bool eval(RowId r) const override
    {
        // A null counts as different from any constant: it passes <> and fails the other five
        // operators. The other field-against-constant nodes keep the same rule.
        if (col->isNull(r))
            return op == Op::Ne;
        const T v = col->get(r);
        int c;
        if constexpr (std::is_floating_point_v<T>) {
            c = v < kd ? -1 : (v > kd ? 1 : 0);
        } else {
            // Whole numbers are compared as 64-bit integers, since a double cannot tell large ones
            // apart: 9007199254740993 would equal 9007199254740992.
            if (integral)
                c = qint64(v) < ki ? -1 : (qint64(v) > ki ? 1 : 0);
            else
                c = double(v) < kd ? -1 : (double(v) > kd ? 1 : 0);
        }
        return applyOp(op, c);
    }

    // The bulk loop, compiled once per operator with the comparison passed in as keep, so the
    // operator is not looked up again for each non-null row.
    template <typename Cmp> void scan(const RowId *in, std::size_t n, std::vector<RowId> &out, Cmp keep) const
    {
        // Asked once for the column, so that one without nulls skips the null test on each row.
        const bool nulls = col->hasNulls();
        col->withValues([&](auto value) {
            for (std::size_t i = 0; i < n; ++i) {
                const RowId r = in[i];
                if (nulls && col->isNull(r)) {
                    if (op == Op::Ne)
                        out.push_back(r);
                    continue;
                }
                if (keep(value(r)))
                    out.push_back(r);
            }
        });
    }

    void select(const RowId *in, std::size_t n, std::vector<RowId> &out) const override
    {
        if constexpr (std::is_floating_point_v<T>) {
            dispatch(in, n, out, kd);
        } else {
            if (integral)
                dispatch(in, n, out, ki);
            else
                dispatch(in, n, out, kd);
        }
    }

    template <typename K> void dispatch(const RowId *in, std::size_t n, std::vector<RowId> &out, K k) const
    {
        using W = std::conditional_t<std::is_floating_point_v<K> || std::is_floating_point_v<T>, double, qint64>;
        // Both sides are widened to one type before comparing: double if either is floating, else
        // qint64. A quint8 value against -1 is thus compared as signed, and an integer column
        // against 2.5 keeps 2 for < because 2.0 < 2.5.
        const W kw = W(k);
        switch (op) {
        case Op::Eq:
            scan(in, n, out, [kw](T v) { return W(v) == kw; });
            break;
        case Op::Ne:
            scan(in, n, out, [kw](T v) { return W(v) != kw; });
            break;
        case Op::Lt:
            scan(in, n, out, [kw](T v) { return W(v) < kw; });
            break;
        case Op::Gt:
            scan(in, n, out, [kw](T v) { return W(v) > kw; });
            break;
        case Op::Le:
            scan(in, n, out, [kw](T v) { return W(v) <= kw; });
            break;
        case Op::Ge:
            scan(in, n, out, [kw](T v) { return W(v) >= kw; });
            break;
        }
    }
};

// Any field against a constant converted to its type.
struct FieldConstNode final : Node {
    const Column *col;
    Op op;
    // Held as fieldConst() left it: text given for an integer or float column is already a double
    // here, other constants are as parsed.
    QVariant k;
    bool eval(RowId r) const override
    {
        if (col->isNull(r))
            return op == Op::Ne;
        return applyOp(op, col->compareToValue(r, k, false));
    }
};

// A text field against a text: the constant is converted to the column's form once, and each
// row is compared where it lies.
struct BytesConstNode final : Node {
    const BytesColumn *col;
    Op op;
    QByteArray k;
    bool eval(RowId r) const override
    {
        if (col->isNull(r))
            return op == Op::Ne;
        return applyOp(op, compareBytes(col->get(r), k, false));
    }
    void select(const RowId *in, std::size_t n, std::vector<RowId> &out) const override
    {
        // Ordering needs the three-way comparison, so it takes the row-by-row path. Equality can
        // reject on length alone and is handled below.
        if (op != Op::Eq && op != Op::Ne) {
            Node::select(in, n, out);
            return;
        }
        const bool want = op == Op::Eq;
        const qsizetype size = k.size();
        const char *const kd = k.constData();
        // Constants are mostly short: compared inline, a call to memcmp would cost more.
        const auto same = [size, kd](const char *p) {
            if (size > 16)
                return std::memcmp(p, kd, std::size_t(size)) == 0;
            for (qsizetype j = 0; j < size; ++j)
                if (p[j] != kd[j])
                    return false;
            return true;
        };
        const bool nulls = col->hasNulls();
        for (std::size_t i = 0; i < n; ++i) {
            const RowId r = in[i];
            if (nulls && col->isNull(r)) {
                if (!want)
                    out.push_back(r);
                continue;
            }
            const QByteArrayView v = col->get(r);
            // One test serves both operators. For <> 'AB', the row ABC fails the length check, and
            // false == want appends it.
            if ((v.size() == size && same(v.data())) == want)
                out.push_back(r);
        }
    }
};

struct WideConstNode final : Node {
    const WideColumn *col;
    Op op;
    QString k;
    bool eval(RowId r) const override
    {
        if (col->isNull(r))
            return op == Op::Ne;
        return applyOp(op, compareWide(col->view(r), k, false));
    }
};

// Two text fields of one kind, compared where they lie.
template <typename C> struct TextFieldFieldNode final : Node {
    const C *a;
    const C *b;
    Op op;
    bool eval(RowId r) const override
    {
        // Two nulls match under no operator, not even =. When just one side is null the fields
        // differ, so only <> holds.
        if (a->isNull(r) || b->isNull(r))
            return op == Op::Ne && a->isNull(r) != b->isNull(r);
        if constexpr (std::is_same_v<C, BytesColumn>)
            return applyOp(op, compareBytes(a->get(r), b->get(r), false));
        else
            return applyOp(op, compareWide(a->view(r), b->view(r), false));
    }
};

// Handles field pairs that are not both byte text or both wide text, such as an integer against a
// float. The right value goes through a QVariant for each row, which is why same-kind text has its
// own node.
struct FieldFieldNode final : Node {
    const Column *a;
    const Column *b;
    Op op;
    bool eval(RowId r) const override
    {
        if (a->isNull(r) || b->isNull(r))
            return op == Op::Ne && a->isNull(r) != b->isNull(r);
        return applyOp(op, a->compareToValue(r, b->value(r), false));
    }
};

// Two constants give the same answer for each row, so the comparison is done once while parsing.
struct ConstConstNode final : Node {
    bool result;
    bool eval(RowId) const override { return result; }
};

enum class Tok { End, Ident, Number, String, LParen, RParen, Op, And, Or, Not };

// For quoted text and bracketed names, text holds the content without its delimiters. op has
// meaning only when kind is Op, and pos is the zero-based start of the token, used in error
// messages.
struct Token {
    Tok kind = Tok::End;
    QString text;
    Op op = Op::Eq;
    int pos = 0;
};

// Precedence comes from the call chain: parseOr() calls parseAnd(), which calls parseNot(), so A =
// 1 OR B = 2 AND C = 3 groups the last two. Each parse method expects its first token in m_tok and
// leaves m_tok on the first token after its part.
class Parser {
public:
    Parser(const QString &text, const TableStore &store, std::vector<int> &cols)
        : m_text(text), m_store(store), m_cols(cols)
    {
        // Loads the first token, so a bad opening character throws from the constructor.
        advance();
    }

    std::unique_ptr<Node> parse()
    {
        if (m_tok.kind == Tok::End)
            return std::make_unique<TrueNode>();
        auto n = parseOr();
        // parseOr() stops at the first token it cannot use. Without this test, a stray closing
        // bracket or a second condition with no AND would be dropped silently.
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return n;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw DataSetError(
            QStringLiteral("Filter expression \"%1\": %2 at position %3").arg(m_text, why).arg(m_tok.pos + 1));
    }

    void advance()
    {
        const int n = int(m_text.size());
        while (m_i < n && m_text[m_i].isSpace())
            ++m_i;
        m_tok = Token{};
        // Set before the text is read, so an unterminated text or name is reported at its opening
        // character.
        m_tok.pos = m_i;
        // The fresh token is already Tok::End, and further calls at the end of the text give End
        // again.
        if (m_i >= n)
            return;
        const QChar c = m_text[m_i];
        if (c == u'(' || c == u')') {
            m_tok.kind = c == u'(' ? Tok::LParen : Tok::RParen;
            m_tok.text = c;
            ++m_i;
            return;
        }
        if (c == u'=' || c == u'<' || c == u'>') {
            QString t(c);
            ++m_i;
            if (m_i < n && (m_text[m_i] == u'=' || (c == u'<' && m_text[m_i] == u'>'))) {
                t += m_text[m_i];
                ++m_i;
            }
            m_tok.kind = Tok::Op;
            m_tok.text = t;
            m_tok.op = t == u"="    ? Op::Eq
                       : t == u"<>" ? Op::Ne
                       : t == u"<"  ? Op::Lt
                       : t == u">"  ? Op::Gt
                       : t == u"<=" ? Op::Le
                                    : Op::Ge;
            return;
        }
        if (c == u'\'') {
            QString s;
            ++m_i;
            for (;;) {
                if (m_i >= n)
                    fail(QStringLiteral("unterminated text"));
                if (m_text[m_i] == u'\'') {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    if (m_i + 1 < n && m_text[m_i + 1] == u'\'') {
                        s += u'\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                s += m_text[m_i++];
            }
            m_tok.kind = Tok::String;
            m_tok.text = s;
            return;
        }
        // A sign belongs to the number, as there is no arithmetic here; it counts only when a
        // digit or a point follows.
        if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && m_i + 1 < n &&
                            (m_text[m_i + 1].isDigit() || m_text[m_i + 1] == u'.'))) {
            int j = m_i + 1;
            // Scans loosely and leaves the checking to parseOperand(): 1.2.3 becomes one token and
            // is refused there as a bad number. A sign is taken only right after e or E, as in
            // 1e-5.
            while (j < n &&
                   (m_text[j].isDigit() || m_text[j] == u'.' || m_text[j] == u'e' || m_text[j] == u'E' ||
                    ((m_text[j] == u'-' || m_text[j] == u'+') && (m_text[j - 1] == u'e' || m_text[j - 1] == u'E'))))
                ++j;
            m_tok.kind = Tok::Number;
            m_tok.text = m_text.mid(m_i, j - m_i);
            m_i = j;
            return;
        }
        // Brackets allow names with spaces and names that spell a keyword: [AND] is a field, not
        // an operator. The name runs to the first closing bracket.
        if (c == u'[') {
            const int close = int(m_text.indexOf(u']', m_i));
            if (close < 0)
                fail(QStringLiteral("unterminated field name"));
            m_tok.kind = Tok::Ident;
            m_tok.text = m_text.mid(m_i + 1, close - m_i - 1);
            m_i = close + 1;
            return;
        }
        if (c.isLetter() || c == u'_') {
            int j = m_i + 1;
            while (j < n && (m_text[j].isLetterOrNumber() || m_text[j] == u'_'))
                ++j;
            m_tok.text = m_text.mid(m_i, j - m_i);
            m_i = j;
            // Keywords match in any case, while the name itself keeps the spelling it was typed
            // with for the field lookup.
            const QString up = m_tok.text.toUpper();
            m_tok.kind = up == u"AND" ? Tok::And : up == u"OR" ? Tok::Or : up == u"NOT" ? Tok::Not : Tok::Ident;
            return;
        }
        m_tok.text = c;
        fail(QStringLiteral("unexpected character '%1'").arg(c));
    }

    std::unique_ptr<Node> parseOr()
    {
        auto first = parseAnd();
        // A lone part is returned as it is, so single conditions carry no wrapper node.
        if (m_tok.kind != Tok::Or)
            return first;
        auto n = std::make_unique<OrNode>();
        n->parts.push_back(std::move(first));
        while (m_tok.kind == Tok::Or) {
            advance();
            n->parts.push_back(parseAnd());
        }
        return n;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto first = parseNot();
        if (m_tok.kind != Tok::And)
            return first;
        auto n = std::make_unique<AndNode>();
        n->parts.push_back(std::move(first));
        while (m_tok.kind == Tok::And) {
            advance();
            n->parts.push_back(parseNot());
        }
        return n;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (m_tok.kind == Tok::Not) {
            advance();
            auto n = std::make_unique<NotNode>();
            // Recurses to itself, not to parseOr(), so NOT covers just the next condition: NOT A =
            // 1 AND B = 2 negates only A = 1. Repeated NOTs nest.
            n->inner = parseNot();
            return n;
        }
        // Brackets group conditions, not operands: (A) = 1 fails because a comparison is expected
        // inside them.
        if (m_tok.kind == Tok::LParen) {
            advance();
            auto n = parseOr();
            if (m_tok.kind != Tok::RParen)
                fail(QStringLiteral("missing ')'"));
            advance();
            return n;
        }
        return parseComparison();
    }

    // Either a field, with column at 0 or above, or a constant, with column at -1.
    struct Operand {
        int column = -1;
        QVariant constant;
        bool isNumber = false;
    };

    Operand parseOperand()
    {
        Operand o;
        switch (m_tok.kind) {
        case Tok::Ident: {
            o.column = m_store.fieldIndex(m_tok.text);
            if (o.column < 0)
                fail(QStringLiteral("unknown field '%1'").arg(m_tok.text));
            // Goes straight into the filter's own column list, once per mention, so a field used
            // twice is listed twice.
            m_cols.push_back(o.column);
            break;
        }
        case Tok::Number: {
            bool ok = false;
            // Whole numbers stay integers so that numNode() can compare them exactly. Anything
            // else, including digits too long for 64 bits, falls through to double.
            const qint64 i = m_tok.text.toLongLong(&ok);
            if (ok) {
                o.constant = i;
            } else {
                const double d = m_tok.text.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("bad number '%1'").arg(m_tok.text));
                o.constant = d;
            }
            o.isNumber = true;
            break;
        }
        case Tok::String:
            o.constant = m_tok.text;
            break;
        default:
            fail(m_tok.kind == Tok::End ? QStringLiteral("unexpected end")
                                        : QStringLiteral("unexpected '%1'").arg(m_tok.text));
        }
        advance();
        return o;
    }

    // T must be the value type the column was built with, because the cast below is unchecked; the
    // switch in fieldConst() makes that match.
    template <typename T> std::unique_ptr<Node> numNode(const Column *col, Op op, const QVariant &k)
    {
        auto n = std::make_unique<NumConstNode<T>>();
        n->col = static_cast<const NumericColumn<T> *>(col);
        n->op = op;
        // The variant's type records how the number parsed: 10 arrives as LongLong, 10.0 as a
        // double.
        n->integral = k.metaType().id() == QMetaType::LongLong;
        n->ki = n->integral ? k.toLongLong() : 0;
        n->kd = k.toDouble();
        return n;
    }

    std::unique_ptr<Node> fieldConst(int column, Op op, const Operand &k)
    {
        const Column *col = m_store.columns[std::size_t(column)].get();
        if (k.isNumber) {
            switch (col->type()) {
            case FieldType::Int8:
                return numNode<qint8>(col, op, k.constant);
            case FieldType::Int16:
                return numNode<qint16>(col, op, k.constant);
            case FieldType::Int32:
            case FieldType::AutoInc:
                return numNode<qint32>(col, op, k.constant);
            case FieldType::Int64:
                return numNode<qint64>(col, op, k.constant);
            case FieldType::UInt8:
            // A Boolean column is held in one byte, so it is read as quint8 and compares with
            // numbers such as 0 and 1.
            case FieldType::Boolean:
                return numNode<quint8>(col, op, k.constant);
            case FieldType::UInt16:
                return numNode<quint16>(col, op, k.constant);
            case FieldType::Float:
                return numNode<double>(col, op, k.constant);
            default:
                break;
            }
        }
        if (isBytesType(col->type())) {
            auto n = std::make_unique<BytesConstNode>();
            n->col = static_cast<const BytesColumn *>(col);
            n->op = op;
            // A number compared with a text field is matched by its printed form: Code = 007 was
            // parsed as 7 and looks for the text 7.
            n->k = k.constant.toString().toUtf8();
            return n;
        }
        if (isWideType(col->type())) {
            auto n = std::make_unique<WideConstNode>();
            n->col = static_cast<const WideColumn *>(col);
            n->op = op;
            n->k = k.constant.toString();
            return n;
        }
        auto n = std::make_unique<FieldConstNode>();
        n->col = col;
        n->op = op;
        n->k = k.constant;
        // Quoted text is accepted for a numeric column when it reads as a number, so Qty = '12'
        // compares with 12.0. Converting here reports bad text at compile time, not on some row
        // later.
        if (!k.isNumber && (isIntegerType(col->type()) || col->type() == FieldType::Float)) {
            bool ok = false;
            const double d = k.constant.toString().toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("'%1' is not a number").arg(k.constant.toString()));
            n->k = d;
        }
        return n;
    }

    template <typename C> static std::unique_ptr<Node> textPair(const Column *a, const Column *b, Op op)
    {
        auto n = std::make_unique<TextFieldFieldNode<C>>();
        n->a = static_cast<const C *>(a);
        n->b = static_cast<const C *>(b);
        n->op = op;
        return n;
    }

    std::unique_ptr<Node> parseComparison()
    {
        const Operand left = parseOperand();
        if (m_tok.kind != Tok::Op)
            fail(QStringLiteral("comparison expected"));
        const Op op = m_tok.op;
        advance();
        const Operand right = parseOperand();
        if (left.column >= 0 && right.column >= 0) {
            const Column *a = m_store.columns[std::size_t(left.column)].get();
            const Column *b = m_store.columns[std::size_t(right.column)].get();
            // Both columns must be of the same storage kind, as textPair() casts them to one
            // class. A String against a WideString goes to the general node below.
            if (isBytesType(a->type()) && isBytesType(b->type()))
                return textPair<BytesColumn>(a, b, op);
            if (isWideType(a->type()) && isWideType(b->type()))
                return textPair<WideColumn>(a, b, op);
            auto n = std::make_unique<FieldFieldNode>();
            n->a = m_store.columns[std::size_t(left.column)].get();
            n->b = m_store.columns[std::size_t(right.column)].get();
            n->op = op;
            return n;
        }
        if (left.column >= 0)
            return fieldConst(left.column, op, right);
        // The field moves to the left side, so the operator has to be mirrored with it.
        if (right.column >= 0)
            return fieldConst(right.column, mirror(op), left);
        auto n = std::make_unique<ConstConstNode>();
        const int c = QVariant::compare(left.constant, right.constant) == QPartialOrdering::Less      ? -1
                      : QVariant::compare(left.constant, right.constant) == QPartialOrdering::Greater ? 1
                                                                                                      : 0;
        n->result = applyOp(op, c);
        return n;
    }

    const QString &m_text;
    const TableStore &m_store;
    std::vector<int> &m_cols;
    int m_i = 0;
    Token m_tok;
};

class CompiledFilter final : public FilterExpression {
public:
    bool matches(RowId row) const override { return m_root->eval(row); }
    void select(const RowId *in, std::size_t n, std::vector<RowId> &out) const override { m_root->select(in, n, out); }
    std::unique_ptr<Node> m_root;
    friend class FilterExpression;
};

} // namespace

// The parser writes the columns used into the filter while it builds the tree. If parsing throws,
// the half-built filter is freed with f and the caller gets only the exception.
std::unique_ptr<FilterExpression> FilterExpression::compile(const QString &text, const TableStore &store)
{
    auto f = std::make_unique<CompiledFilter>();
    Parser p(text, store, f->m_columns);
    f->m_root = p.parse();
    return f;
}

} // namespace kv::dataset
