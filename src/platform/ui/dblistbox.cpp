/*
 * Shows the records of a data set as captions and keeps the chosen item and the table's cursor
 * together. A proxy over the data set's model makes a caption whenever the view asks for one, so
 * the setters only store their value and repaint. A selection change goes to selectionMoved, which
 * moves the cursor and then tells the listeners. When the list follows the cursor,
 * currentRowChanged comes back through setSelectedItem; comparing rows in both directions ends
 * that circle.
 */
#include "dblistbox.h"

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "system/guard.h"
#include <QIdentityProxyModel>
#include <QRegularExpression>

namespace kv::ui {

class CaptionModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QString captionTemplate;
    QString infoField;
    DBListBox::ItemTextHandler onItemText;
    kv::dataset::DataSetModel *source = nullptr;

    // Gives empty text without an open data set or for a row outside it. Take a template of "No. "
    // and a tag for a field holding 7: the literal part is copied, 7 is added, and copying goes on
    // behind the tag, giving "No. 7". With the info text "new" the item reads "No. 7 new".
    QString text(int row) const
    {
        kv::dataset::DataSet *ds = source ? source->dataSet() : nullptr;
        if (!ds || !ds->isOpen() || row < 0 || row >= ds->recordCount())
            return {};
        const QStringList names = ds->fieldNames();
        // Field names match without regard to case, and an unknown name gives empty text, so its
        // tag simply vanishes from the caption.
        const auto fieldText = [&](const QString &name) -> QString {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                    return ds->displayTextAt(row, i);
            return {};
        };
        // The template's data tags filled with the record's texts as they are: a label may hold
        // any character.
        QString caption;
        static const QRegularExpression tag(QStringLiteral("<#([^>]*)>"));
        qsizetype at = 0;
        for (auto it = tag.globalMatch(captionTemplate); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            caption += QStringView(captionTemplate).mid(at, m.capturedStart() - at);
            caption += fieldText(m.captured(1).trimmed());
            at = m.capturedEnd();
        }
        caption += QStringView(captionTemplate).mid(at);
        QString info = infoField.isEmpty() ? QString() : fieldText(infoField);
        // The hook runs before the two texts are joined, so emptying info here also drops the
        // blank between them.
        if (onItemText)
            onItemText(row, caption, info);
        return info.isEmpty() ? caption : caption + QLatin1Char(' ') + info;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.isValid() && index.column() == 0 && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
            // Views call this while painting: a failing hook must not take the program down.
            try {
                return text(index.row());
            } catch (const std::exception &e) {
                qWarning("DBListBox: %s", e.what());
                return {};
            }
        }
        // Keeps the source model's own texts from showing through: other columns have none, and
        // the edit role has none even in column 0.
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return {};
        return QIdentityProxyModel::data(index, role);
    }
};

DBListBox::DBListBox(QWidget *parent) : QListView(parent)
{
    m_source = new kv::dataset::DataSetModel(this);
    m_captions = new CaptionModel(this);
    m_captions->source = m_source;
    m_captions->setSourceModel(m_source);
    setModel(m_captions);
    setModelColumn(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    bindSelection();
    connect(m_source, &kv::dataset::DataSetModel::currentRowChanged, this, [this](int row) {
        if (m_followsCursor && row != selectedItem())
            setSelectedItem(row);
    });
    // A reload forgets the choice; the handlers hear of it.
    connect(m_captions, &QAbstractItemModel::modelReset, this, [this] {
        // A model reset clears the selection without a selectionChanged signal, so selectionMoved
        // does not run and the change is told here. Nothing is emitted if no item was chosen
        // before.
        if (m_lastSelected != -1) {
            m_lastSelected = -1;
            emit itemSelectionChanged(-1);
        }
    });
}

void DBListBox::setFollowsCursor(bool follows)
{
    m_followsCursor = follows;
    if (follows)
        if (kv::dataset::DataSet *ds = dataSet(); ds && ds->isOpen())
            setSelectedItem(ds->viewRowOfCurrent());
}

void DBListBox::bindSelection()
{
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            kv::system::guard("DBListBox.selectionMoved", [this] { selectionMoved(); }));
}

void DBListBox::selectionMoved()
{
    const int row = selectedItem();
    // Rows count from 0 and record numbers from 1, so row 4 is record 5. A cursor already there is
    // not moved again.
    if (row >= 0)
        if (kv::dataset::DataSet *ds = dataSet(); ds && ds->isOpen() && ds->recNo() != row + 1)
            ds->setRecNo(row + 1);
    if (row == m_lastSelected)
        return;
    // Stored before the signal, so a handler that chooses another item comes back in here with the
    // right value to compare against.
    m_lastSelected = row;
    emit itemSelectionChanged(row);
}

void DBListBox::setDataSet(kv::dataset::DataSet *ds)
{
    m_source->setDataSet(ds);
}

kv::dataset::DataSet *DBListBox::dataSet() const
{
    return m_source->dataSet();
}

void DBListBox::setCaptionTemplate(const QString &miniHtml)
{
    m_captions->captionTemplate = miniHtml;
    viewport()->update();
}

void DBListBox::setInfoField(const QString &field)
{
    m_captions->infoField = field;
    viewport()->update();
}

void DBListBox::setItemTextHandler(ItemTextHandler handler)
{
    m_captions->onItemText = std::move(handler);
    viewport()->update();
}

int DBListBox::itemCount() const
{
    return m_captions->rowCount();
}

QString DBListBox::itemText(int row) const
{
    return m_captions->text(row);
}

int DBListBox::selectedItem() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void DBListBox::setSelectedItem(int row)
{
    // Any row outside the list, not only -1, clears both the selection and the current index. A
    // valid row that was not yet chosen also moves the table's cursor, by way of selectionMoved.
    if (row < 0 || row >= itemCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_captions->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

} // namespace kv::ui
