#pragma once

// Web pages handed to the desktop's browser, through one door that tests can watch.

#include <QString>
#include <QUrl>

#include <functional>

namespace kv::system {

// The page a web link may open: an http or https address, or a bare "www." one (read as http).
// Anything else (empty, "file:", a program, a mail address) gives an invalid QUrl and must never
// reach the desktop, since the server, not the user, supplies these addresses.
QUrl webaddress(const QString &text);

// Hands a page to the desktop's default program; false when the desktop did not take it.
bool openUrl(const QUrl &url);

// Replaces what openUrl does (tests record the page instead of starting a browser); an empty
// function restores the desktop. Returns the opener it replaces.
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener setUrlOpener(UrlOpener opener);

} // namespace kv::system
