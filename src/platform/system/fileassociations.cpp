/*
 * Ties a file extension to this program for the current user, through the freedesktop files under
 * the data and config folders. registerfiletype() writes a MIME package, icons, a desktop entry
 * and a default-application line, then has the desktop's caches rebuilt. unregisterfiletype()
 * takes the same pieces out, provided the description on record matches. Both find the files
 * through the same naming helpers, which lower-case the extension, so a change to a helper loses
 * track of files written earlier.
 */
#include "fileassociations.h"

#include "savefile.h"
#include "ui/dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kv::system {

namespace {

// Holds the callback that supplies icon images. While none is set, writeIcons() reports success
// without writing.
ProgramIcons &programIcons()
{
    static ProgramIcons icons;
    return icons;
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString packagesFolder()
{
    return dataHome() + QStringLiteral("/mime/packages");
}

QString packageFile(const QString &extension)
{
    return packagesFolder() + QStringLiteral("/kovaren-") + extension.toLower() + QStringLiteral("file.xml");
}

// The slash of a type name cannot stand in a file name: "application/x-abcfile" becomes
// "application-x-abcfile".
QString iconName(const QString &extension)
{
    return fileTypeName(extension).replace(u'/', u'-');
}

// The icon in the user's theme at the sizes a file manager asks for most.
constexpr int kIconSizes[] = {48, 256};

QString iconFile(const QString &extension, int size)
{
    // arg() works on the literal alone, so a percent sign in the data folder's path stays
    // untouched. It fills both places: 48 gives "48x48".
    return dataHome() + QStringLiteral("/icons/hicolor/%1x%1/mimetypes/").arg(size) + iconName(extension) +
           QStringLiteral(".png");
}

QString desktopEntryFile(const QString &extension)
{
    return dataHome() + QStringLiteral("/applications/") + desktopEntryName(extension);
}

QString mimeAppsFile()
{
    return configHome() + QStringLiteral("/mimeapps.list");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder is created first, as a new user account may not have it yet.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && kv::saveBytes(path, bytes, nullptr);
}

// One type as a package file of the user's declares it.
struct DeclaredType {
    QString file;
    QString type;
    QString comment; // the one without a language
    QStringList globs;
    // Lets unregisterfiletype() tell a package for one type from a package shared with others.
    int typesInFile = 0;
};

QList<DeclaredType> declaredTypes()
{
    QList<DeclaredType> found;
    const QDir dir(packagesFolder());
    // Sorting by name gives a fixed order, which matters to unregisterfiletype(), where the first
    // match decides.
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&f);
        QList<DeclaredType> inFile;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto name = xml.name();
            if (name == QLatin1String("mime-type")) {
                inFile.append({info.filePath(), xml.attributes().value(QLatin1String("type")).toString(), {}, {}, 0});
            } else if (inFile.isEmpty()) {
                // A glob or comment ahead of the first type has no entry to belong to.
                continue;
            } else if (name == QLatin1String("glob")) {
                inFile.last().globs << xml.attributes().value(QLatin1String("pattern")).toString();
            } else if (name == QLatin1String("comment") && !xml.attributes().hasAttribute(QLatin1String("xml:lang"))) {
                inFile.last().comment = xml.readElementText();
            }
        }
        // A damaged file of another program's counts for what could be read of it.
        for (DeclaredType &t : inFile) {
            // The number is known only after the whole file has been read, so it is filled in
            // afterwards.
            t.typesInFile = int(inFile.size());
            found << t;
        }
    }
    return found;
}

QByteArray packageXml(const QString &extension, const QString &description)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), fileTypeName(extension));
    // Written without a language, so declaredTypes() reads it back as the comment that
    // unregisterfiletype() compares with its description.
    xml.writeTextElement(QStringLiteral("comment"), description);
    xml.writeEmptyElement(QStringLiteral("icon"));
    xml.writeAttribute(QStringLiteral("name"), iconName(extension));
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// A desktop entry's string value: its own escapes for the backslash and the control characters.
QString desktopString(QString text)
{
    // The backslash goes first; otherwise the backslashes added for line feeds and tabs would be
    // doubled as well.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\t', QStringLiteral("\\t"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

QByteArray desktopEntry(const QString &extension, const QString &description, const QString &programPath)
{
    // The three values are filled in by one arg() call, so a "%2" inside the description is not
    // taken for a placeholder. openCommand() has already escaped its result, so only the
    // description goes through desktopString() here.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Kovaren\n"
                                        "Comment=%1\n"
                                        "Exec=%2\n"
                                        "MimeType=%3;\n"
                                        "NoDisplay=true\n"
                                        "Terminal=false\n")
                             .arg(desktopString(description), openCommand(programPath), fileTypeName(extension));
    return text.toUtf8();
}

// Having no icon to write counts as success, so it does not stop the registration; only a failed
// save does.
bool writeIcons(const QString &extension, const QString &iconValue)
{
    if (!programIcons())
        return true;
    bool ok = false;
    // The index follows the last comma: "program,2" gives 2. Without a comma the whole value is
    // tried, so "program" is no number and yields no icon.
    const int index = iconValue.mid(iconValue.lastIndexOf(u',') + 1).toInt(&ok);
    const QImage icon = ok ? programIcons()(index) : QImage();
    if (icon.isNull())
        return true;
    for (int size : kIconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG") ||
            !writeFile(iconFile(extension, size), png))
            return false;
    }
    return true;
}

// Sets (entry not empty) or takes out (entry empty: only our own entry) the default application of
// a type in mimeapps.list, keeping every other line as it was.
bool setDefaultApplication(const QString &type, const QString &ourEntry, bool set)
{
    const QString path = mimeAppsFile();
    QStringList lines;
    {
        QFile f(path);
        // A missing file counts as empty, but one that exists and cannot be read ends the call, or
        // the write below would replace its contents.
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            return false;
        if (f.isOpen())
            lines = QString::fromUtf8(f.readAll()).split(u'\n');
    }
    // The final line feed leaves an empty last item. Dropping it and adding one line feed on
    // writing keeps the file from growing with each change.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString header = QStringLiteral("[Default Applications]");
    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size() && section < 0; ++i)
        if (lines[i].trimmed() == header)
            section = i;
    qsizetype at = -1;
    // Looks only inside the section, up to the next line starting with a bracket; without the
    // section the loop does not run. If the type occurs twice, the last line is the one changed.
    for (qsizetype i = section + 1; section >= 0 && i < lines.size() && !lines[i].trimmed().startsWith(u'['); ++i)
        if (lines[i].section(u'=', 0, 0).trimmed() == type)
            at = i;
    const QString line = type + u'=' + ourEntry;
    if (set) {
        // The whole line is replaced, along with other applications it may have listed.
        if (at >= 0)
            lines[at] = line;
        else if (section >= 0)
            lines.insert(section + 1, line);
        else {
            // An empty line sets the new section off from what is already there.
            if (!lines.isEmpty())
                lines << QString();
            lines << header << line;
        }
    } else {
        if (at < 0)
            return true;
        QStringList apps = lines[at].section(u'=', 1).split(u';', Qt::SkipEmptyParts);
        // When our entry is not in the list, the file is left unwritten. Otherwise
        // "t=a.desktop;ours.desktop;" becomes "t=a.desktop;", and a list left empty loses its
        // line.
        if (!apps.removeAll(ourEntry))
            return true;
        if (apps.isEmpty())
            lines.removeAt(at);
        else
            lines[at] = type + u'=' + apps.join(u';') + u';';
    }
    return writeFile(path, (lines.join(u'\n') + u'\n').toUtf8());
}

// The tools are optional: a missing program or folder, or a run that fails, is passed over without
// a message.
void runIfInstalled(const QString &program, const QString &folder)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QDir(folder).exists())
        return;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(exe, {folder});
    // Blocks the caller for at most a minute per tool; one still running then is killed when the
    // QProcess is destroyed.
    if (p.waitForStarted())
        p.waitForFinished(60000);
}

// The desktop's caches of types and desktop entries, rebuilt so that a file manager sees the change.
void notifyAssociationsChanged()
{
    // The tool expects the parent of the packages folder, not the packages folder itself.
    runIfInstalled(QStringLiteral("update-mime-database"), dataHome() + QStringLiteral("/mime"));
    runIfInstalled(QStringLiteral("update-desktop-database"), dataHome() + QStringLiteral("/applications"));
}

} // namespace

// Must come before registerfiletype() for that call to write icons.
void setProgramIcons(ProgramIcons icons)
{
    programIcons() = std::move(icons);
}

QString fileTypeName(const QString &extension)
{
    return QStringLiteral("application/x-") + extension.toLower() + QStringLiteral("file");
}

QString desktopEntryName(const QString &extension)
{
    return QStringLiteral("kovaren-") + extension.toLower() + QStringLiteral("file.desktop");
}

// Two layers of escaping apply, first for the quoted argument, then for the entry's string value.
// The path /opt/a$b% becomes "/opt/a\$b%%" and then "/opt/a\\$b%%", followed by %f for the file to
// open.
QString openCommand(const QString &programPath)
{
    // Inside double quotes a desktop entry reserves ", `, $ and \; a literal % is written twice.
    QString quoted;
    for (QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    return desktopString(u'"' + quoted + QStringLiteral("\" %f"));
}

// Covers the user's own package folder only, and a package written by registerfiletype() counts as
// a claim too. Case is ignored because packageXml() keeps the extension as the caller wrote it.
bool isExtensionClaimed(const QString &extension)
{
    const QString glob = QStringLiteral("*.") + extension;
    for (const DeclaredType &t : declaredTypes())
        for (const QString &g : t.globs)
            if (g.compare(glob, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

bool registerfiletype(const QString &extension, const QString &description, const QString &iconValue, bool dontAsk,
                      const QString &programPath)
{
    // dontAsk skips the claim check as well as the question, so an existing registration is
    // written anew. False is returned only when the extension is already claimed or the user does
    // not answer Yes.
    if (!dontAsk) {
        if (isExtensionClaimed(extension))
            return false;
        if (kv::ui::messageBox(QStringLiteral("Kovaren Settings, History and DIY Corpus files are not currently "
                                              "associated with this program.  Do you want to set these now?"),
                               kv::ui::MsgType::Confirmation, kv::ui::Yes | kv::ui::No) != kv::ui::Yes)
            return false;
    }
    // Each part is written only when the one before it was.
    if (writeFile(packageFile(extension), packageXml(extension, description)) && writeIcons(extension, iconValue) &&
        writeFile(desktopEntryFile(extension), desktopEntry(extension, description, programPath)))
        setDefaultApplication(fileTypeName(extension), desktopEntryName(extension), true);
    notifyAssociationsChanged();
    return true;
}

void unregisterfiletype(const QString &extension, const QString &description)
{
    const QString type = fileTypeName(extension);
    QList<DeclaredType> ours;
    for (const DeclaredType &t : declaredTypes())
        if (t.type.compare(type, Qt::CaseInsensitive) == 0)
            ours << t;
    // The description serves as the mark of ownership: if the first declaration of the type
    // carries another one, nothing is removed.
    if (ours.isEmpty() || ours.first().comment != description)
        return;
    for (const DeclaredType &t : ours)
        // A package that declares other types as well is not ours to delete.
        if (t.comment == description && t.typesInFile == 1)
            QFile::remove(t.file);
    for (int size : kIconSizes)
        QFile::remove(iconFile(extension, size));
    QFile::remove(desktopEntryFile(extension));
    // Takes out only our desktop entry, so another application chosen for the type stays its
    // default.
    setDefaultApplication(type, desktopEntryName(extension), false);
    notifyAssociationsChanged();
}

} // namespace kv::system
