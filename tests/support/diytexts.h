#pragma once

// DIY texts pasted into the real window, as a person adds them one at a time.

#include <QStringList>

class TForm2;
class TForm5;

namespace kvtest {

// Pastes texts as "Text 1", "Text 2", ... (text i in categories[i], or "DIY"): the first makes a
// new corpus, the others are added to it. No prompt may come and the corpus must then hold every
// text; its first text is made current and the window shows the Search page with page changes
// allowed. Use through KV_CALL.
void pastediytexts(TForm5 &w, TForm2 &hub, const QStringList &texts, const QStringList &categories = {});

} // namespace kvtest
