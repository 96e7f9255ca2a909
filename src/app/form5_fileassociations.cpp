// The program's three file types and the desktop: the once-per-run offer before a file dialog,
// and the Options command that takes the associations away again.

#include "KovarenMainSearchScreenUnit5.h"

#include "system/fileassociations.h"

#include <QCoreApplication>

namespace {

struct FileType {
    const char *extension;
    const char *description;
    int icon;
};

constexpr FileType kHistoryType{"KvoList", "Concordance Line History file for Kovaren", 1};
constexpr FileType kSettingsType{"KvoConf", "User Settings file for Kovaren", 2};
constexpr FileType kDIYCorpusType{"KvoDIY", "DIY Corpus file for Kovaren", 3};

bool registertype(const FileType &type, bool dontask)
{
    const QString program = QCoreApplication::applicationFilePath();
    return kv::system::registerfiletype(QString::fromLatin1(type.extension), QString::fromLatin1(type.description),
                                        program + u',' + QString::number(type.icon), dontask, program);
}

void unregistertype(const FileType &type)
{
    kv::system::unregisterfiletype(QString::fromLatin1(type.extension), QString::fromLatin1(type.description));
}

} // namespace

void Form5Shell::checkfileassociations()
{
    if (everpromptedforfileassociations)
        return;
    everpromptedforfileassociations = true;
    if (registertype(kHistoryType, false)) {
        registertype(kSettingsType, true);
        registertype(kDIYCorpusType, true);
    }
}

void Form5SettingsPart::ButtonItem10ItemButtonClick()
{
    // The offer does not come back in this run.
    unregistertype(kHistoryType);
    unregistertype(kSettingsType);
    unregistertype(kDIYCorpusType);
}
