#pragma once

// Qt's model tester on the main window's live table models, so that every reset and change a
// test makes them go through is checked for the model contract; a breach fails the test.

class QAbstractItemModel;
class TForm5;

namespace kvtest {

// Tests model until it is destroyed (the tester is its child). Null: nothing to test.
void testmodel(QAbstractItemModel *model);

// The window's line tables, history list and DIY word list; a missing one fails the test.
void testwindowmodels(TForm5 &window);

// Takes the testers off the window's models again: a benchmark times the program, not the checks.
void untestwindowmodels(TForm5 &window);

} // namespace kvtest
