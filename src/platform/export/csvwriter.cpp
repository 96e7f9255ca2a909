/*
 * Builds the CSV in memory line by line, each line turned into UTF-8 as it ends, and leaves
 * writing it to saveBytes. The header and the cells share one routine for quoting.
 */
#include "csvwriter.h"

#include "savefile.h"

namespace kv::exporting {

namespace {
void appendField(QString &line, const QString &text)
{
    if (text.isEmpty()) {
        line += QLatin1String("\"\"");
        return;
    }
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quote) {
        line += text;
        return;
    }
    line += u'"';
    // Inside the quotes a double quote is written twice: a"b becomes "a""b".
    for (const QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}
} // namespace

QByteArray csvBytes(const Sheet &sheet)
{
    const QList<qsizetype> shown = sheet.shownColumns();
    QByteArray out("\xEF\xBB\xBF");
    QString line;
    const auto endLine = [&] {
        line += QLatin1String("\r\n");
        out += line.toUtf8();
        line.clear();
    };
    // The comma goes before each field but the first, so no line ends in one; with no shown
    // columns a line is just its line break.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i > 0)
            line += u',';
        appendField(line, sheet.columns.at(shown.at(i)).header);
    }
    endLine();
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (i > 0)
                line += u',';
            appendField(line, sheet.cell(r, shown.at(i)));
        }
        endLine();
    }
    return out;
}

bool saveCsv(const Sheet &sheet, const QString &path, QString *error)
{
    return saveBytes(path, csvBytes(sheet), error);
}

} // namespace kv::exporting
