// Where a DIY corpus's texts come from: text files, a folder, the pasted text and probe
// cards made from concordance lines. Each source collects its texts, asks its questions and
// hands every text to the builder's run.

#include "KovarenClientCheckEncodingUnit4.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "diybuilderrun.h"
#include "diycorpusbuilder.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

using kv::dataset::DataSet;
using namespace kv::ui;

namespace {

// The order matters: a row number here is the value kept in diyencodingindex and passed to
// readdiytextfile. The callers also limit that index to 0 to 2, so a change to the list must be
// followed there.
const QStringList &encodingnames()
{
    static const QStringList names{QStringLiteral("Unicode"), QStringLiteral("UTF-8"),
                                   QStringLiteral("System default")};
    return names;
}

// A file's name without folder and extension: the part from the last full stop goes.
QString textname(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "news.2.txt" gives "news.2", a name without a full stop stays whole, and ".txt" gives an
    // empty name.
    return dot < 0 ? name : name.left(dot);
}

// The import loops test this between steps, so a stop requested in a dialog or during event
// processing takes effect at the next test, not in the middle of a step.
bool stopprocessenabled(const Form5DIYPart &w)
{
    return w.processgoeson;
}

// Setting the text only schedules a paint. The loops may not get back to the event loop between
// two texts, so the label is painted at once.
void setprogresslabel(Form5DIYPart &w, const QString &text)
{
    w.ProgressTabLabel->setText(text);
    w.ProgressTabLabel->repaint();
}

// The part every source does once it has its input: the old collocation results go, and
// the Progress page holds the window until the run ends. nowords is what the user is told when
// the texts hold no word (punctuation is no word).
void startsource(Form5DIYPart &w, const QString &nowords)
{
    // The message is stored with the run, because whether the texts hold a word is only known once
    // they have been processed.
    if (w.diybuilderrun)
        w.diybuilderrun->nowords = nowords;
    DataSet &colls = Form2->DIYCollocationResultsClientDataSet1;
    if (colls.isOpen())
        colls.emptyDataSet();
    colls.clearIndexDefs();
    // The lock on the main tabs is lifted just for this page change. Leaving it lifted would let
    // the user move away from the Progress page during the import.
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.ProgressTabAdvOfficePage);
    w.allowmaintabchanges = false;
}

// The bar at the texts done so far of the run's count.
void showtextsdone(Form5DIYPart &w, qint64 done, qint64 count)
{
    QProgressBar *bar = w.ProgressTabAdvSmoothProgressBar2;
    // The corpus swap uses the same bar, so the range is set again before each position is shown.
    bar->setMaximum(50);
    bar->setValue(kv::diy::diyimportposition(done, count, 0, 1));
    bar->repaint();
}

// Text `index` of the run's `count`: the bar goes on from the texts before it.
bool addsourcetext(Form5DIYPart &w, const QString &name, const QString &text, const QString &category, qint64 index = 0,
                   qint64 count = 1)
{
    QProgressBar *bar = w.ProgressTabAdvSmoothProgressBar2;
    // The property is an int while a text's length is a qsizetype, so a longer text is entered as
    // 2147483647 instead of wrapping to a negative number.
    bar->setProperty("Tag", int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max())));
    showtextsdone(w, index, count);
    return w.diyaddtext(name, text, category, index, count);
}

// The category of a file: the folder directly holding it, when folder names are used.
QString filecategory(const Form5DIYPart &w, const QString &path)
{
    // With folder names in use, "/texts/news/a.txt" gets the category "news". The absolute folder
    // is taken so that a relative path also yields a real name. A folder without a name, such as
    // the root, falls back to the category typed by the user.
    if (w.DIYUseFolderNamesForCategoriesCheckBox1->isChecked()) {
        const QString folder = QFileInfo(path).absoluteDir().dirName();
        if (!folder.isEmpty() && folder != QLatin1String("."))
            return folder;
    }
    return w.DIYCategoryEdit1->text();
}

// Every "*.txt" of a folder and its sub-folders, whatever the case of the extension, in one
// order on every machine. Links to folders are not followed, so a loop cannot trap the walk.
QStringList textfilesunder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            files << path;
    }
    // The iterator promises no order, hence the sort. It compares character codes, so "B.txt"
    // comes before "a.txt" and "10.txt" before "2.txt".
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the listed files into the run, one after the other; true (the source took its
// input) even when the user aborts part way, so what was read is indexed. When no file could
// be read, `nothingread` is shown and the run ends as cancelled: an import of nothing would
// only throw the current corpus away. `nowords` is for files read that hold no word.
bool importtextfiles(Form5DIYPart &w, const QStringList &files, bool setdisplayname, const QString &nothingread,
                     const QString &nowords)
{
    // A question is only due while its option is still off. The ask methods clear these flags once
    // they have asked, so each question comes up at most once per import.
    w.diyaskskiptags = !w.DIYSkipTagsCheckItem->isChecked();
    w.diyaskentities = !w.ProcessEntitiesCheckItem9->isChecked();
    w.diycheckencoding = true;
    startsource(w, nowords);
    const qsizetype n = files.size();
    setprogresslabel(w, QStringLiteral("Processing %1 text files:").arg(n));

    QString lastread;
    bool anyread = false;
    // The first counter tells how many files are settled, whether read or ignored; the second
    // counts only texts handed to the builder. Their difference is what reveals an import in which
    // no file worked.
    qsizetype done = 0, added = 0;
    int answer = NoButton;
    // Retry leaves the counter alone, so the same file is tried again. If file 2 of 3 fails and
    // the user picks Ignore, done becomes 2 while added stays 1, and the loop goes on with file 3.
    while (done < n && answer != Abort && stopprocessenabled(w)) {
        const QString &file = files.at(done);
        setprogresslabel(w, QStringLiteral("Processing text file %1 of %2:").arg(done + 1).arg(n));
        showtextsdone(w, done, n);
        try {
            // Only a single file can name the corpus. With several files, or when merging, the
            // display name is left alone.
            if (setdisplayname && n == 1)
                w.DIYCorpusDisplayname = textname(file);
            // A file that is not valid in the chosen encoding goes to the encoding check with
            // what it looks like, so the user can choose another encoding.
            bool misread = false;
            try {
                w.diyimporttext = kv::diy::readdiytextfile(file, w.diyencodingindex);
            } catch (const kv::diy::DIYTextDecodeError &e) {
                w.diyimporttext = e.preview;
                misread = true;
            }
            // A file that could not be decoded goes to the check even after the encoding question
            // has been settled for this import.
            if (w.diycheckencoding || misread)
                w.checkdiytextencoding(file, misread);
            // Cancelling the encoding dialog stops the run. Leaving here keeps that file's text
            // from being counted as read or handed over.
            if (!stopprocessenabled(w))
                break;
            // The text is taken after the encoding check, which may have read the file again with
            // another encoding.
            lastread = w.diyimporttext;
            anyread = true;
            // Each question may process events and so let a stop through; that is why the state is
            // tested again before every further step.
            if (w.diyaskskiptags && stopprocessenabled(w))
                w.askskipptags();
            if (w.diyaskentities && stopprocessenabled(w))
                w.askprocessentities();
            // Tags and entities are settled by now, so the options the user has just chosen are in
            // place when the text reaches the builder. If the builder throws, neither counter
            // moves and the error box below appears.
            if (stopprocessenabled(w)) {
                addsourcetext(w, textname(file), w.diyimporttext, filecategory(w, file), done, n);
                ++added;
            }
            ++done;
            answer = NoButton;
        } catch (const std::exception &e) {
            // Errors from reading, from the second reading after the encoding check and from the
            // builder all arrive here. Abort ends the loop but keeps the texts already added.
            answer =
                messageBox(QStringLiteral("Error opening file:\r%1\r%2").arg(file, QString::fromStdString(e.what())),
                           MsgType::Error, Abort | Retry | Ignore, QStringLiteral("Cannot open file"));
            if (answer == Ignore)
                ++done;
        }
    }
    // The memo ends up showing the last text read; when nothing was read, its former content
    // stays.
    if (anyread)
        w.PlainTextMemoForKeyWords->setPlainText(lastread);
    // A stopped run skips this message, since the user already knows why nothing came in. Abort or
    // Ignore on every file does lead here, and false tells the caller that there is no input.
    if (added == 0 && stopprocessenabled(w)) {
        messageBox(nothingread, MsgType::Information, Ok);
        w.stopprocess();
        return false;
    }
    return true;
}

// The encoding pick shown after the folder dialog.
std::unique_ptr<QDialog> makepickdialog(QWidget *parent, int index)
{
    // The caller owns the dialog through the pointer, although it also has a parent; deleting it
    // first takes it off the parent's list of children. The widgets in the layout are deleted with
    // the dialog.
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setObjectName(QStringLiteral("PickDialog1"));
    dialog->setWindowTitle(QStringLiteral("Select file encoding"));
    auto *layout = new QVBoxLayout(dialog.get());
    auto *title = new QLabel(QStringLiteral("Select file encoding"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *list = new QListWidget;
    // diyimportfolder finds the list by this name after the dialog closes, so the two strings must
    // match.
    list->setObjectName(QStringLiteral("PickDialog1List"));
    list->addItems(encodingnames());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setCurrentRow(index);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    // A double click on an encoding does the same as selecting it and pressing OK.
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog.get(), &QDialog::accept);
    layout->addWidget(buttons);
    dialog->resize(280, 200);
    return dialog;
}

} // namespace

bool Form5DIYPart::diyimportfiles(bool newcorpus)
{
    QFileDialog dialog(this, QStringLiteral("Open"), initialDialogFolder(), QStringLiteral("Text files (*.TXT)"));
    dialog.setObjectName(QStringLiteral("OpenTextFileDialog1"));
    // Only Qt's own dialog has a layout to which the encoding row can be added; the native one
    // would not show it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The encoding goes under the file type, as in the system's own text-file dialog.
    auto *encoding = new QComboBox(&dialog);
    encoding->setObjectName(QStringLiteral("OpenTextFileDialog1Encoding"));
    encoding->addItems(encodingnames());
    // An index outside the list is pulled to the nearest entry, so 5 selects the last one.
    encoding->setCurrentIndex(std::clamp(diyencodingindex, 0, 2));
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        // Rows are numbered from 0, so the row count is the number of the first free row below the
        // existing ones.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("Encoding:")), row, 0);
        grid->addWidget(encoding, row, 1);
    }
    // Every early exit calls stopprocess before it returns false, so that the run does not go on
    // without input. The encoding is stored only after the user has accepted.
    if (execModal(&dialog) != QDialog::Accepted) {
        stopprocess();
        return false;
    }
    diyencodingindex = encoding->currentIndex();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        stopprocess();
        return false;
    }
    // The flag for a new corpus decides about the display name: texts merged into a loaded corpus
    // leave its name as it is.
    return importtextfiles(*this, files, newcorpus, QStringLiteral("No text could be read from the selected files."),
                           QStringLiteral("No words were found in the selected files."));
}

bool Form5DIYPart::diyimportfolder(bool newcorpus)
{
    QFileDialog folderdialog(this, QStringLiteral("Select a folder containing TXT files"), initialDialogFolder());
    folderdialog.setObjectName(QStringLiteral("FolderDialog1"));
    folderdialog.setOption(QFileDialog::DontUseNativeDialog);
    folderdialog.setOption(QFileDialog::ShowDirsOnly);
    folderdialog.setOption(QFileDialog::ReadOnly); // no new-folder button
    folderdialog.setFileMode(QFileDialog::Directory);
    if (execModal(&folderdialog) != QDialog::Accepted) {
        stopprocess();
        return false;
    }
    // With nothing selected, value(0) gives an empty string instead of failing, and the folder the
    // dialog is showing is used.
    QString folder = folderdialog.selectedFiles().value(0);
    if (folder.isEmpty())
        folder = folderdialog.directory().absolutePath();

    std::unique_ptr<QDialog> pick = makepickdialog(this, std::clamp(diyencodingindex, 0, 2));
    if (execModal(pick.get()) != QDialog::Accepted) {
        stopprocess();
        return false;
    }
    // The current row is -1 when no row is selected; the encoding used before then stays in force.
    const int chosen = pick->findChild<QListWidget *>(QStringLiteral("PickDialog1List"))->currentRow();
    if (chosen >= 0 && chosen <= 2)
        diyencodingindex = chosen;

    const QStringList files = textfilesunder(folder);
    if (files.isEmpty()) {
        // A new corpus from nothing would only throw the current one away.
        messageBox(QStringLiteral("No TXT files were found in the folder:\r%1").arg(QDir::toNativeSeparators(folder)),
                   MsgType::Information, Ok);
        stopprocess();
        return false;
    }
    const QString where = QDir::toNativeSeparators(folder);
    return importtextfiles(*this, files, newcorpus,
                           QStringLiteral("No text could be read from the TXT files in the folder:\r%1").arg(where),
                           QStringLiteral("No words were found in the TXT files in the folder:\r%1").arg(where));
}

// The memo already holds decoded text, so no file is read and no encoding, tag or entity question
// is asked. An empty memo is handed over too, and the message given here covers a text without
// words.
bool Form5DIYPart::diyimportpastedtext(bool newcorpus)
{
    startsource(*this, QStringLiteral("No words were found in the pasted text."));
    if (newcorpus)
        DIYCorpusDisplayname = DIYPastedTextFilenameEdit1->text();
    setprogresslabel(*this, QStringLiteral("Processing text file:"));
    const QString text = PlainTextMemoForKeyWords->toPlainText();
    setprogresslabel(*this, QStringLiteral("Processing text file 1 of 1:"));
    addsourcetext(*this, DIYPastedTextFilenameEdit1->text(), text, DIYCategoryEdit1->text());
    return true;
}

bool Form5DIYPart::diyimportprobecards(bool newcorpus)
{
    startsource(*this, QStringLiteral("No words were found in the concordance lines."));
    if (newcorpus)
        DIYCorpusDisplayname = QStringLiteral("Probe Corpus");
    // Names and cards are paired by position. Taking the shorter length keeps the loop within both
    // lists should they differ.
    const qsizetype n = std::min(diyprobefilenames.size(), diyprobecards.size());
    setprogresslabel(*this, QStringLiteral("Processing %1 cards:").arg(n));
    // A stop leaves out the remaining cards; those already handed over stay in the run, and the
    // result is still true.
    for (qsizetype k = 0; k < n && stopprocessenabled(*this); ++k) {
        setprogresslabel(*this, QStringLiteral("Processing card %1 of %2:").arg(k + 1).arg(n));
        addsourcetext(*this, diyprobefilenames.at(k), diyprobecards.at(k), diyprobecategory, k, n);
    }
    // The cards are used up, so their memory is released and a later import cannot pick them up
    // again.
    diyprobefilenames.clear();
    diyprobecards.clear();
    return true;
}

void Form5DIYPart::checkdiytextencoding(const QString &filename, bool misread)
{
    const QString &text = diyimporttext;
    // Ordinary English text read in the right encoding nearly always holds one of these words
    // between spaces. The test is a hint only: "The cat sat." holds none of them and brings up the
    // dialog as well.
    if (misread || (!text.contains(QLatin1String(" the ")) && !text.contains(QLatin1String(" of ")) &&
                    !text.contains(QLatin1String(" a ")))) {
        // Pending paints are carried out before the modal dialog opens, so the page behind it is
        // up to date.
        QCoreApplication::processEvents();
        TForm4 form(this);
        form.setItemIndex(diyencodingindex);
        form.currentfilename = filename;
        form.setpreview(text);
        const bool accepted = execModal(&form) == QDialog::Accepted;
        // Asked and answered: later files of this import are not checked again.
        diycheckencoding = false;
        if (!accepted) {
            // Picking the same encoding for a text that decoded well needs no second reading.
            // After a failed decoding the file is read again even with the same choice, because
            // the text at hand is only a preview.
            stopprocess();
        } else if (form.itemIndex() >= 0 && (misread || form.itemIndex() != diyencodingindex)) {
            // Read again rather than trust the preview: an encoding that cannot read the file
            // is reported like any other file that cannot be read.
            diyimporttext = kv::diy::readdiytextfile(filename, form.itemIndex());
            // The index changes only after the reading has succeeded. If it throws, the error box
            // of the import appears, and Retry starts with the former encoding.
            diyencodingindex = form.itemIndex();
        }
    }
}

void Form5DIYPart::askskipptags()
{
    const QString &text = diyimporttext;
    // Only these four exact spellings count; a paragraph tag with attributes does not bring up the
    // question.
    if (text.contains(QLatin1String("<p>")) || text.contains(QLatin1String("<P>")) ||
        text.contains(QLatin1String("<p/>")) || text.contains(QLatin1String("<P/>"))) {
        QCoreApplication::processEvents();
        if (messageBox(QStringLiteral("The text contains <p> tags.\r\rDo you want to skip tags?"),
                       MsgType::Confirmation, Yes | No) == Yes)
            DIYSkipTagsCheckItem->setChecked(true);
        // The flag is cleared after either answer, but not when the text holds no such tag. If
        // file 1 has none and file 2 does, the question appears at file 2 and not again.
        diyaskskiptags = false;
    }
}

void Form5DIYPart::askprocessentities()
{
    const QString &text = diyimporttext;
    // These four signs are enough to ask; a text whose only entity is "&quot;" passes without a
    // question.
    if (text.contains(QLatin1String("&#")) || text.contains(QLatin1String("&amp;")) ||
        text.contains(QLatin1String("&gt;")) || text.contains(QLatin1String("&lt;"))) {
        QCoreApplication::processEvents();
        if (messageBox(QStringLiteral("It seems the text may contain entities.\r\rDo you want to process entities?"),
                       MsgType::Information, Yes | No) == Yes)
            ProcessEntitiesCheckItem9->setChecked(true);
        diyaskentities = false;
    }
}

// The width is the number of digits in the line count, so card 7 of 250 becomes "007" and names
// sorted as text keep the order of the lines.
QString Form5DIYPart::probecardnumber(int n, int linecount)
{
    return QStringLiteral("%1").arg(n, int(QString::number(linecount).size()), 10, QLatin1Char('0'));
}

QString Form5DIYPart::probecardtext(const QString &leftfull, const QString &node, const QString &rightfull,
                                    bool sentenceonly, const QString &joiner)
{
    // This zero-width space marks a sentence boundary together with a slash: mark then slash on
    // the left side, slash then mark on the right.
    const QChar mark(0x200B);
    QString left = leftfull, right = rightfull;
    // With ^ for the mark, left "He left.^/She ", node "ran" and right " home./^Then" give "She
    // ran home." when only the sentence is wanted. Otherwise both boundaries become the joiner;
    // with "<p>" the card reads "He left.<p>She ran home.<p>Then".
    if (sentenceonly) {
        const qsizetype l = left.indexOf(mark);
        if (l >= 0) {
            left = left.mid(l + 1);
            if (left.startsWith(u'/'))
                left.remove(0, 1);
        }
        const qsizetype r = right.indexOf(mark);
        if (r >= 0)
            right.truncate(r);
        if (right.endsWith(u'/'))
            right.chop(1);
    } else {
        left.replace(QString(mark) + u'/', joiner);
        right.replace(u'/' + QString(mark), joiner);
    }
    // Marks without a slash beside them are left over from both branches; they are invisible and
    // would otherwise end up inside the words of the corpus.
    left.remove(mark);
    right.remove(mark);
    // Spaces and control characters go from both ends of the left part, and one space is put
    // before the node. The right part keeps its start, so ", however" follows the node without a
    // gap.
    qsizetype from = 0, to = left.size();
    while (from < to && left.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && left.at(to - 1).unicode() <= 0x20)
        --to;
    return left.mid(from, to - from) + u' ' + node + right;
}

void Form5DIYPart::AdvStickyPopupMenu1MenuItems13Click()
{
    // The menu serves two grids, and the one it was opened on decides which set of lines becomes
    // cards.
    DataSet &lines = lastpopupsender == DBAdvGrid1 ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
    if (!lines.isOpen())
        return;
    const int linecount = lines.recordCount();
    const bool sentences = sentenceonly();
    QString joiner = QStringLiteral("\r\n\r\n");
    // A "<p>" joiner adds markup to the cards, so skipping tags is switched on with it to have it
    // treated as a tag and not as text.
    if (DIYParagraphRadioItem26->isChecked()) {
        joiner = QStringLiteral("<p>");
        DIYSkipTagsCheckItem->setChecked(true);
    }

    const kv::dataset::Bookmark current = lines.bookmark();
    bool merge = false;
    if (DIYWordlistSummaryLabelTag > 0) {
        const int answer = messageBox(QStringLiteral("You already have a DIY corpus loaded.\n\r\n\rDo you want to "
                                                     "merge the new probe corpus with that DIY corpus?"),
                                      MsgType::Confirmation, Yes | No | Cancel);
        if (answer == Cancel)
            return;
        // No and Yes both go on, No with a new corpus in place of the loaded one. Cancel has
        // already left, before the card lists are touched.
        merge = answer == Yes;
    }
    // The string from the popup is only a suggestion, which the user can change in the prompt.
    diyprobecategory = lastpopupstring;
    if (!inputQuery(QStringLiteral("Make Probe Corpus"),
                    QStringLiteral("Enter a text category for the new DIY corpus texts."), diyprobecategory))
        return;

    diyprobefilenames.clear();
    diyprobecards.clear();
    // The grid must not follow the walk through the lines. Every way out from here has to enable
    // the controls again, which is why the catch block does so before passing the error on.
    lines.disableControls();
    try {
        // The field positions are looked up once, so the loop does not search by name for each
        // line.
        const int citation = lines.fieldByName(QStringLiteral("CitationField")).index();
        const int leftfull = lines.fieldByName(QStringLiteral("LeftFull")).index();
        const int rightfull = lines.fieldByName(QStringLiteral("RightFull")).index();
        const int node = lines.fieldByName(QStringLiteral("NodeString")).index();
        int position = 0;
        lines.first();
        while (!lines.eof()) {
            ++position;
            // The name joins number and citation, as in "007: " followed by the citation; the card
            // is added in the same pass, which keeps both lists in step.
            diyprobefilenames << probecardnumber(position, linecount) + QStringLiteral(": ") +
                                     lines.field(citation).asString();
            diyprobecards << probecardtext(lines.field(leftfull).asString(), lines.field(node).asString(),
                                           lines.field(rightfull).asString(), sentences, joiner);
            lines.next();
        }
        // The user's line is restored while the controls are still disabled, so the grid does not
        // jump to the end and back.
        if (current.isValid() && lines.bookmarkValid(current))
            lines.gotoBookmark(current);
    } catch (...) {
        lines.enableControls();
        throw;
    }
    lines.enableControls();

    allowmaintabchanges = true;
    // The pages are opened from the outermost pager inwards, after the lock on the main tabs is
    // lifted.
    MainOfficePager->setActivePage(SearchTab);
    SearchWordsorTagsAdvOfficePager1->setActivePage(ResearchToolsOfficePage);
    ResearchToolsAdvOfficePager1->setActivePage(DIYTextToolsOfficePage1);
    // This comes last because the import takes its texts from the two card lists and the category
    // filled in above.
    diymakeprobecorpus(merge);
}
