#pragma once

// The program's file types in the user's desktop, written where a freedesktop desktop looks:
// the type with its glob and comment in $XDG_DATA_HOME/mime/packages, its icon in the user's
// icon theme, a desktop entry that opens the file, and that entry as the type's default in
// $XDG_CONFIG_HOME/mimeapps.list. Only the user's own folders are written.
//
// The registry's keys map onto them so: "." + E is a user type whose glob is "*." + E; E + "File"
// is our type (application/x- followed by E and "file", in lower case) with the description as
// its comment; DefaultIcon is the type's icon; the open command is the desktop entry.

#include <QImage>
#include <QString>

#include <functional>

namespace kv::system {

// The program's icons by index, as the icon resources of the program's file: a type's icon
// value names one of them. Unset, or a null picture, writes no icon.
using ProgramIcons = std::function<QImage(int index)>;
void setProgramIcons(ProgramIcons icons);

// Our type standing for the key E + "File": "application/x-kvolistfile" for "KvoList".
QString fileTypeName(const QString &extension);
// The desktop entry that opens our type, a file name in $XDG_DATA_HOME/applications.
QString desktopEntryName(const QString &extension);
// The Exec line's value that opens a file with the program: its path quoted, so that a path
// with blanks or the characters a desktop entry reserves reaches the program whole.
QString openCommand(const QString &programPath);

// Whether any type of the user's claims files ending "." + extension (the key "." + E exists).
bool isExtensionClaimed(const QString &extension);

// Writes the type of this extension. Unless dontAsk, asks first, and only when the extension is
// not claimed yet: a claimed extension or the answer No gives false and writes nothing. A part
// that cannot be written stops the writing of the rest and is not reported; the result still
// says that the user agreed. iconValue is the program's path, "," and the icon's index.
bool registerfiletype(const QString &extension, const QString &description, const QString &iconValue, bool dontAsk,
                      const QString &programPath);

// Removes our type of this extension when its comment is the description exactly; a type of
// another description (another program's) is left alone.
void unregisterfiletype(const QString &extension, const QString &description);

} // namespace kv::system
