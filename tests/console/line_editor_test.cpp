/*
 * Runs editLine against scripted keys and a recorded screen, and checks the returned line, the
 * cells, the cursor, the bell and the insert mode. An EditorOnScreen ties the parts together: the
 * editor draws on its console, the console refreshes the checking display, and each key passes
 * through ObservedKeys, which notes the cursor and its mark before handing the key on. Entry i of
 * the recorded waits is therefore the state after i keys have been handled. Keys have to be queued
 * before edit() is called. Whether they are queued singly or as a burst matters, because the
 * editor delays its echo while more keys are waiting.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "errors/run_error.h"
#include "support/cell_codes.h"
#include "support/raised_error.h"
#include "support/recording_display.h"
#include "support/scripted_keys.h"

namespace dirlume {
namespace {

using Keys = std::vector<Key>;

// Joins key lists in order. The helpers below return a list even for a single key, so that text,
// named keys and control codes can be mixed freely in one call.
Keys seq(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
Keys text(std::string_view typed) { return keysOf(typed); }
Keys named(KeyKind kind) { return {namedKey(kind)}; }
Keys ctrl(std::uint8_t code) { return {characterKey(code)}; }

// Also counts every change of the cells or the cursor made while a cursor
// mark was showing: the mark may only show while a key is awaited.
struct MarkCheckingDisplay : RecordingDisplay {
  // The comparison is with the screen recorded at the previous refresh, so it has to come before
  // the base call that records the new one. A refresh that moves the cursor and shows the mark in
  // one step counts as well: the editor must finish drawing first and show the mark afterwards.
  void refresh(const Screen& shown) override {
    if (shown.mark != CursorMark::hidden && (shown.cells != screen.cells || shown.cursor != screen.cursor)) {
      ++changesWithMarkShown;
    }
    RecordingDisplay::refresh(shown);
  }
  int changesWithMarkShown = 0;
};

// The cursor and its mark as they were when a key was awaited.
struct Wait {
  CursorPlace cursor;
  CursorMark mark;
};

// Hands on the keys of a script and records every wait for a key.
class ObservedKeys : public KeySource {
 public:
  ObservedKeys(ScriptedKeys& script, const Console& console) : script_(script), console_(console) {}
  Key readKey() override {
    // The hook runs before the wait is recorded, so its argument is the index this wait is about
    // to get in waits, and whatever the hook changes on the console is already part of the entry.
    if (beforeRead) beforeRead(waits.size());
    waits.push_back(Wait{console_.cursorPosition(), console_.screen().mark});
    return script_.readKey();
  }
  bool keyWaiting() override { return script_.keyWaiting(); }
  void discardTypeahead() override { script_.discardTypeahead(); }
  void pause(std::chrono::milliseconds duration) override { script_.pause(duration); }

  std::vector<Wait> waits;
  // Called with the number of earlier waits, before the key is read.
  std::function<void(std::size_t)> beforeRead;

 private:
  ScriptedKeys& script_;
  const Console& console_;
};

// A console on a recording display and an editor fed from a key script.
struct EditorOnScreen {
  // The order of these members matters: console is built on display, and keys holds references to
  // script and console, so each must be declared after what it uses.
  MarkCheckingDisplay display;
  Console console{display};
  ScriptedKeys script;
  ObservedKeys keys{script, console};

  // Queues the keys one at a time, so that the editor finds no further key waiting and echoes each
  // before it asks for the next. Tests of the delayed echo use script.burst instead.
  void typeEach(const Keys& typed) {
    for (Key key : typed) script.type(key);
  }
  // The default start leaves 51 cells in the row, columns 30 to 80, which is why the wrapping
  // tests type 51 characters. Besides returning the line, this checks what holds after every
  // normal end: the mark is hidden, nothing was drawn while it showed, and the script is used up.
  // An edit that ends in an exception skips these checks.
  std::string edit(int row = 4, int column = 30) {
    console.locate(row, column);
    std::string line = editLine(console, keys);
    EXPECT_EQ(console.screen().mark, CursorMark::hidden);
    EXPECT_EQ(display.changesWithMarkShown, 0);
    EXPECT_EQ(script.keysLeft(), 0u);
    return line;
  }
  // The character codes of `count` cells from (row, column).
  std::string cells(int row, int column, int count) const { return cellCodes(console.screen(), row, column, count); }
  // Moves the cursor as a side effect. edit() places it again, but a test that calls editLine
  // directly has to locate it first.
  void putAt(int row, int column, std::string_view what) {
    console.locate(row, column);
    console.print(what);
  }
};

struct EditCase {
  const char* name;
  Keys keys;  // Enter follows
  std::string line;
};

TEST(LineEditor, EditingKeysGiveTheLine) {
  // The hyphen separates words just as the blank does, so the words start at offsets 0, 4 and 8.
  // From the end, Ctrl-Left goes from 11 to 8 and then to 4; from Home, three Ctrl-Rights go to 4,
  // 8 and 11.
  const std::string word = "foo bar-baz";
  // An X typed after a move reveals where the caret was, since it replaces the character there, or
  // pushes it right in insert mode. Editing starts in overwrite mode. Tab types blanks up to the
  // next multiple of 8: 5 from caret 3, 1 from caret 7, and a full 8 from caret 8. The control
  // codes are second forms of named keys: 11 is Home, 14 End, 28 Right and 29 Left.
  const std::vector<EditCase> cases = {
      {"plain typing", text("abc"), "abc"},
      {"Enter with nothing typed", {}, ""},
      {"Backspace before the caret", seq({text("abcd"), named(KeyKind::left), named(KeyKind::left), ctrl(8)}), "acd"},
      {"Backspace at caret 0 deletes the first character", seq({text("abc"), named(KeyKind::home), ctrl(8)}), "bc"},
      {"Backspace on an empty line", ctrl(8), ""},
      {"Del at the caret", seq({text("abc"), named(KeyKind::home), named(KeyKind::del)}), "bc"},
      {"Del at the end does nothing", seq({text("abc"), named(KeyKind::del)}), "abc"},
      {"Left at 0 stays at 0", seq({text("abc"), named(KeyKind::home), named(KeyKind::left), text("X")}), "Xbc"},
      {"Right moves over a character", seq({text("abc"), ctrl(11), ctrl(28), text("X")}), "aXc"},
      {"Right at the end types a blank", seq({text("abc"), named(KeyKind::right)}), "abc "},
      {"End then typing appends", seq({text("abc"), named(KeyKind::home), ctrl(14), text("d")}), "abcd"},
      {"overwrite replaces and lengthens",
       seq({text("abc"), named(KeyKind::home), named(KeyKind::right), text("XYZ")}), "aXYZ"},
      {"insert pushes the rest right", seq({text("abc"), ctrl(29), ctrl(29), named(KeyKind::insert), text("XY")}),
       "aXYbc"},
      {"Ctrl-R switches insert mode too", seq({text("abc"), named(KeyKind::home), ctrl(18), text("X")}), "Xabc"},
      {"Tab at caret 3 types 5 blanks", seq({text("abc"), ctrl(9), text("x")}), "abc     x"},
      {"Tab at caret 8 types 8 blanks", seq({text("abcdefgh"), ctrl(9), text("x")}), "abcdefgh        x"},
      {"Tab at caret 7 types 1 blank", seq({text("abcdefg"), ctrl(9), text("x")}), "abcdefg x"},
      {"Tab overwrites in overwrite mode", seq({text("abcdefghij"), named(KeyKind::home), ctrl(9)}), "        ij"},
      {"Ctrl-Left to the last word's start", seq({text(word), named(KeyKind::ctrlLeft), text("X")}), "foo bar-Xaz"},
      {"Ctrl-Left twice", seq({text(word), named(KeyKind::ctrlLeft), ctrl(2), text("X")}), "foo Xar-baz"},
      {"Ctrl-Left skips trailing non-letters first", seq({text("ab--  "), ctrl(2), text("X")}), "Xb--  "},
      {"Ctrl-Right to the next word", seq({text(word), named(KeyKind::home), named(KeyKind::ctrlRight), text("X")}),
       "foo Xar-baz"},
      {"Ctrl-Right past the last word to the end",
       seq({text(word), named(KeyKind::home), ctrl(6), ctrl(6), ctrl(6), text("X")}), "foo bar-bazX"},
      {"word moves treat characters above 127 as separators",
       seq({text("ab\x82" "cd"), named(KeyKind::home), ctrl(6), text("X")}), "ab\x82Xd"},
      {"Ctrl-End deletes to the end",
       seq({text("abcdef"), named(KeyKind::home), named(KeyKind::right), named(KeyKind::right),
            named(KeyKind::ctrlEnd)}),
       "ab"},
      {"Ctrl-E deletes to the end", seq({text("abcdef"), ctrl(29), ctrl(29), ctrl(5)}), "abcd"},
      {"Esc erases the line", seq({text("abc"), ctrl(27), text("x")}), "x"},
      {"Ctrl-U erases the line", seq({text("abc"), ctrl(21)}), ""},
      {"Enter in the middle takes the whole line",
       seq({text("abcdef"), named(KeyKind::home), named(KeyKind::right), named(KeyKind::right)}), "abcdef"},
      {"control characters that type themselves",
       seq({ctrl(1), ctrl(4), ctrl(15), ctrl(16), ctrl(17), ctrl(19), ctrl(22), ctrl(26), ctrl(127)}),
       "\x01\x04\x0f\x10\x11\x13\x16\x1a\x7f"},
      {"ignored keys take nothing",
       seq({text("a"), ctrl(253), ctrl(0), named(KeyKind::unknown), named(KeyKind::function), ctrl(10),
            named(KeyKind::ctrlEnter), text("b")}),
       "ab"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorOnScreen editor;
    editor.typeEach(c.keys);
    editor.script.type(enterKey);
    EXPECT_EQ(editor.edit(), c.line);
  }
}

struct ModeCase {
  Keys key;
  std::string line;  // "ab" edited with insert mode on at caret 0 by the key
  bool bell;
  bool insertModeAfter;
};

// The table has three groups: keys that silently switch insert mode off, keys that silently keep
// it, and keys that sound the bell and keep it. Insert itself is in the first group because it is
// pressed a second time here. With the caret at 0, Tab pushes "ab" right by 8 blanks, and
// Backspace removes the "a" as Del would.
TEST(LineEditor, EachKeyLeavesInsertModeAndTheBellAsItsTableSays) {
  const std::vector<ModeCase> cases = {
      {named(KeyKind::left), "ab", false, false},     {ctrl(29), "ab", false, false},
      {named(KeyKind::right), "ab", false, false},    {ctrl(28), "ab", false, false},
      {named(KeyKind::home), "ab", false, false},     {ctrl(11), "ab", false, false},
      {named(KeyKind::end), "ab", false, false},      {ctrl(14), "ab", false, false},
      {named(KeyKind::ctrlLeft), "ab", false, false}, {ctrl(2), "ab", false, false},
      {named(KeyKind::ctrlRight), "ab", false, false}, {ctrl(6), "ab", false, false},
      {named(KeyKind::ctrlEnd), "", false, false},    {ctrl(5), "", false, false},
      {ctrl(27), "", false, false},                   {ctrl(21), "", false, false},
      {ctrl(10), "ab", false, false},                 {named(KeyKind::ctrlEnter), "ab", false, false},
      {named(KeyKind::insert), "ab", false, false},   {ctrl(18), "ab", false, false},
      {ctrl(9), "        ab", false, true},           {ctrl(8), "b", false, true},
      {named(KeyKind::del), "b", false, true},        {named(KeyKind::function), "ab", false, true},
      {named(KeyKind::unknown), "ab", false, true},   {ctrl(253), "ab", false, true},
      {ctrl(0), "ab", false, true},
      {named(KeyKind::up), "ab", true, true},         {named(KeyKind::down), "ab", true, true},
      {named(KeyKind::pageUp), "ab", true, true},     {named(KeyKind::pageDown), "ab", true, true},
      {named(KeyKind::ctrlHome), "ab", true, true},   {named(KeyKind::ctrlPageUp), "ab", true, true},
      {named(KeyKind::ctrlPageDown), "ab", true, true}, {named(KeyKind::shiftTab), "ab", true, true},
      {named(KeyKind::modifiedFunction), "ab", true, true}, {named(KeyKind::alt), "ab", true, true},
      {named(KeyKind::ctrl2), "ab", true, true},      {named(KeyKind::ctrlPrtSc), "ab", true, true},
      {ctrl(7), "ab", true, true},                    {ctrl(12), "ab", true, true},
      {ctrl(30), "ab", true, true},                   {ctrl(31), "ab", true, true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("key kind " + std::to_string(static_cast<int>(c.key[0].kind)) + " code " +
                 std::to_string(c.key[0].code));
    EditorOnScreen editor;
    editor.typeEach(seq({text("ab"), named(KeyKind::home), named(KeyKind::insert), c.key}));
    editor.script.type(enterKey);
    EXPECT_EQ(editor.edit(), c.line);
    EXPECT_EQ(editor.display.beepCount, c.bell ? 1 : 0);
    // Six keys are read: a, b, Home, Insert, the key under test and Enter. The mode is read off
    // the cursor mark, so wait 3 shows overwrite mode, wait 4 insert mode, and wait 5 what the
    // tested key left behind. The count is asserted because the indexes below would otherwise run
    // past the end.
    ASSERT_EQ(editor.keys.waits.size(), 6u);
    EXPECT_EQ(editor.keys.waits[3].mark, CursorMark::underline);
    EXPECT_EQ(editor.keys.waits[4].mark, CursorMark::halfBlock);
    EXPECT_EQ(editor.keys.waits[5].mark, c.insertModeAfter ? CursorMark::halfBlock : CursorMark::underline);
  }
}

struct RedrawCase {
  const char* name;
  Keys keys;           // typed at row 4, column 30; Enter follows
  std::string cells;   // row 4, columns 30 to 37; column 37 held a "Z" before
  int cursorColumn;    // where the cursor showed while Enter was awaited
};

// The Z stands seven cells after the line's start, beyond all the lines here except the one made
// by Tab. It must survive, which shows that a redraw blanks the cells the line gave up and not the
// rest of the row. With Tab, "ab" grows to 8 characters, so its last blank covers the Z and the
// cursor ends at column 38.
TEST(LineEditor, RedrawKeepsTheScreenInStepWithTheLine) {
  const std::vector<RedrawCase> cases = {
      {"typing", text("abc"), "abc    Z", 33},
      {"a control character shows as its glyph", text("a\x01"), "a\x01     Z", 32},
      {"Del blanks the cell the line lost", seq({text("abcdef"), named(KeyKind::home), named(KeyKind::del)}),
       "bcdef  Z", 30},
      {"Backspace", seq({text("abcdef"), named(KeyKind::left), named(KeyKind::left), ctrl(8)}), "abcef  Z", 33},
      {"Esc blanks the line's cells only", seq({text("abcdef"), named(KeyKind::left), ctrl(27)}), "       Z", 30},
      {"typing after Esc starts at the line's start", seq({text("abcdef"), ctrl(27), text("x")}), "x      Z", 31},
      {"Ctrl-End", seq({text("abcdef"), ctrl(11), ctrl(28), ctrl(28), named(KeyKind::ctrlEnd)}), "ab     Z", 32},
      {"insert", seq({text("abc"), named(KeyKind::home), named(KeyKind::insert), text("XY")}), "XYabc  Z", 32},
      {"Right at the end writes a blank", seq({text("abc"), named(KeyKind::right)}), "abc    Z", 34},
      {"Home", seq({text("abc"), named(KeyKind::home)}), "abc    Z", 30},
      {"End", seq({text("abc"), named(KeyKind::home), named(KeyKind::end)}), "abc    Z", 33},
      {"word move", seq({text("ab cd"), named(KeyKind::ctrlLeft)}), "ab cd  Z", 33},
      {"Tab", seq({text("ab"), ctrl(9)}), "ab      ", 38},
  };
  for (const RedrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorOnScreen editor;
    editor.putAt(4, 37, "Z");
    editor.typeEach(c.keys);
    editor.script.type(enterKey);
    editor.edit();
    EXPECT_EQ(editor.cells(4, 30, 8), c.cells);
    // The last wait is the one for Enter, so its cursor is where the tested keys left it, before
    // Enter was handled.
    EXPECT_EQ(editor.keys.waits.back().cursor, (CursorPlace{4, c.cursorColumn}));
  }
}

TEST(LineEditor, RedrawWritesFromTheFirstChangedCellInTheCurrentColour) {
  EditorOnScreen editor;
  editor.console.setColor(14, 1);
  editor.typeEach(seq({text("abcdef"), named(KeyKind::home), named(KeyKind::right), named(KeyKind::right),
                      named(KeyKind::insert), text("X")}));
  editor.script.type(enterKey);
  // Light red on black from the insert on.
  editor.keys.beforeRead = [&](std::size_t waits) {
    // Six letters, Home, two Rights and Insert make ten keys, so wait 10 is the one for the X. The
    // colour changes just before that key is read.
    if (waits == 10) editor.console.setColor(12, 0);
  };
  EXPECT_EQ(editor.edit(), "abXcdef");
  EXPECT_EQ(editor.cells(4, 30, 7), "abXcdef");
  for (int column = 30; column <= 36; ++column) {
    SCOPED_TRACE(column);
    // The attribute holds the background in its high four bits and the foreground in the low four:
    // colours 14 on 1 give 0x1E, and 12 on 0 give 0x0C. The X goes in at caret 2, column 32, so
    // the two cells before it keep the old colour, while the X and the four characters it pushes
    // right are written in the new one.
    EXPECT_EQ(editor.console.screen().at(4, column).attribute, column < 32 ? 0x1E : 0x0C);
  }
}

// A cursor behind the last column is shown at the start of the next row at once, without waiting
// for another character. Caret 51 must therefore map to row 5, column 1 whether it is reached by
// typing, by End or by Right, and Left from there must return to column 80.
TEST(LineEditor, CursorWrapsToTheNextRowOverWhatStoodThere) {
  EditorOnScreen editor;
  editor.putAt(5, 1, std::string(80, 'Q'));
  editor.typeEach(seq({text(std::string(51, 'a')), named(KeyKind::home), named(KeyKind::end), named(KeyKind::left),
                      named(KeyKind::right), text("b")}));
  editor.script.type(enterKey);
  EXPECT_EQ(editor.edit(), std::string(51, 'a') + "b");
  const std::vector<Wait>& waits = editor.keys.waits;
  ASSERT_EQ(waits.size(), 57u);
  EXPECT_EQ(waits[50].cursor, (CursorPlace{4, 80}));
  EXPECT_EQ(waits[51].cursor, (CursorPlace{5, 1}));  // after the 51st character
  EXPECT_EQ(waits[52].cursor, (CursorPlace{4, 30}));  // Home
  EXPECT_EQ(waits[53].cursor, (CursorPlace{5, 1}));   // End
  EXPECT_EQ(waits[54].cursor, (CursorPlace{4, 80}));  // Left
  EXPECT_EQ(waits[55].cursor, (CursorPlace{5, 1}));   // Right
  EXPECT_EQ(waits[56].cursor, (CursorPlace{5, 2}));   // the 52nd character went to row 5, column 1
  EXPECT_EQ(editor.cells(4, 30, 51), std::string(51, 'a'));
  // The wrapped part overwrites the row below cell by cell; that row is neither pushed down nor
  // cleared, so its Qs remain from column 2 on.
  EXPECT_EQ(editor.cells(5, 1, 3), "bQQ");
}

// Filling the row also writes a blank into the first cell of the next one, where the cursor then
// stands. The test above cannot show this, because its 52nd character lands on that same cell.
TEST(LineEditor, WrapBlankIsWrittenOverTheOldRowBelow) {
  EditorOnScreen editor;
  editor.putAt(5, 1, std::string(80, 'Q'));
  editor.typeEach(text(std::string(51, 'a')));
  editor.script.type(enterKey);
  editor.edit();
  EXPECT_EQ(editor.cells(5, 1, 2), " Q");
  EXPECT_EQ(editor.console.cursorPosition(), (CursorPlace{5, 1}));
}

// The 51st character fills row 24, and the wrap moves rows 1 to 24 up by one while row 25 stays
// put. The editor has to move its remembered start of the line along, from row 24 to row 23;
// otherwise Home and each later redraw would be one row too low.
TEST(LineEditor, LineEndingOnRow24ScrollsTheViewPort) {
  EditorOnScreen editor;
  editor.putAt(1, 1, "first");
  editor.putAt(2, 1, "second");
  editor.putAt(25, 1, "bottom");
  editor.typeEach(seq({text(std::string(51, 'a')), named(KeyKind::home), named(KeyKind::end), text("b")}));
  editor.script.type(enterKey);
  EXPECT_EQ(editor.edit(24, 30), std::string(51, 'a') + "b");
  const std::vector<Wait>& waits = editor.keys.waits;
  ASSERT_EQ(waits.size(), 55u);
  EXPECT_EQ(waits[51].cursor, (CursorPlace{24, 1}));
  EXPECT_EQ(waits[52].cursor, (CursorPlace{23, 30}));  // Home finds the line where it scrolled to
  EXPECT_EQ(waits[53].cursor, (CursorPlace{24, 1}));
  EXPECT_EQ(editor.cells(1, 1, 6), "second");
  EXPECT_EQ(editor.cells(23, 30, 51), std::string(51, 'a'));
  EXPECT_EQ(editor.cells(24, 1, 2), "b ");
  EXPECT_EQ(editor.cells(25, 1, 6), "bottom");
}

struct EnterCase {
  const char* name;
  Keys keys;  // before Enter, typed at row 4, column 30
  CursorPlace after;
};

// Enter neither moves the cursor to the end of the line nor starts a new row, even when the caret
// is in the middle. Sixty characters from column 30 reach into row 5, yet after Home the cursor is
// left at row 4, column 30, so code that prints after the edit starts from there.
TEST(LineEditor, EnterLeavesTheCursorWhereItStood) {
  const std::vector<EnterCase> cases = {
      {"at the end", text("abc"), {4, 33}},
      {"in the middle", seq({text("abcdef"), named(KeyKind::home), named(KeyKind::right)}), {4, 31}},
      {"on the first row of a wrapped line", seq({text(std::string(60, 'a')), named(KeyKind::home)}), {4, 30}},
      {"after the pending wrap", text(std::string(51, 'a')), {5, 1}},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorOnScreen editor;
    editor.typeEach(c.keys);
    editor.script.type(enterKey);
    editor.edit();
    EXPECT_EQ(editor.console.cursorPosition(), c.after);
  }
}

TEST(LineEditor, EnterPlacesCharactersStillPending) {
  EditorOnScreen editor;
  // Enter belongs to the same burst, so a key is waiting after each letter and none of them is
  // echoed on its own. Enter has to place them before it ends the edit, or they would be missing
  // from the screen and the line.
  editor.script.burst(seq({text("abc"), Keys{enterKey}}));
  EXPECT_EQ(editor.edit(), "abc");
  EXPECT_EQ(editor.cells(4, 30, 3), "abc");
  EXPECT_EQ(editor.console.cursorPosition(), (CursorPlace{4, 33}));
}

struct LimitCase {
  const char* name;
  Keys keys;
  int beeps;
  std::string line;
};

// A change that would pass 255 characters is refused as a whole with one beep. Tab at caret 254
// wants 2 blanks, which would make 256, so not even the one that fits is typed. Overwriting inside
// a full line adds no length and is allowed. Starting at row 1, column 1, the 255 characters take
// three rows and 15 cells, so no scrolling gets involved.
TEST(LineEditor, LineHoldsAtMost255Characters) {
  const std::string full(255, 'a');
  const std::vector<LimitCase> cases = {
      {"the 255th character is taken", text(full), 0, full},
      {"a 256th in overwrite mode is refused", text(full + "b"), 1, full},
      {"a 256th in insert mode is refused", seq({text(full), named(KeyKind::home), named(KeyKind::insert), text("b")}),
       1, full},
      {"overwriting inside a full line works", seq({text(full), named(KeyKind::home), text("XY")}), 0,
       "XY" + std::string(253, 'a')},
      {"Right at the end of a full line", seq({text(full), named(KeyKind::right)}), 1, full},
      {"Tab that would pass the limit takes none of its blanks", seq({text(std::string(254, 'a')), ctrl(9)}), 1,
       std::string(254, 'a')},
      {"Tab inside a full line overwrites", seq({text(full), named(KeyKind::home), ctrl(9)}), 0,
       std::string(8, ' ') + std::string(247, 'a')},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorOnScreen editor;
    editor.typeEach(c.keys);
    editor.script.type(enterKey);
    EXPECT_EQ(editor.edit(1, 1), c.line);
    EXPECT_EQ(editor.display.beepCount, c.beeps);
  }
}

TEST(LineEditor, BatchPassingTheLimitIsDroppedWhole) {
  EditorOnScreen editor;
  editor.typeEach(text(std::string(250, 'a')));
  // These ten characters are placed as one batch, and 250 + 10 passes 255. The batch is dropped
  // entirely although five of them would fit, with one beep for all ten. The line is still at 250
  // afterwards, so the z is accepted.
  editor.script.burst("bcdefghijk");
  editor.script.type("z").type(enterKey);
  EXPECT_EQ(editor.edit(1, 1), std::string(250, 'a') + "z");
  EXPECT_EQ(editor.display.beepCount, 1);
}

// While more keys are waiting, typed characters are collected and not drawn, up to 16 at a time.
// The batch is placed when the key after the 16th arrives, and that key begins the next batch. An
// incomplete batch is placed as soon as no key is waiting.
TEST(LineEditor, TypedAheadCharactersArePlacedInBatchesOf16) {
  EditorOnScreen editor;
  editor.script.burst(std::string(20, 'x'));
  editor.script.type(enterKey);
  EXPECT_EQ(editor.edit(4, 1), std::string(20, 'x'));
  const std::vector<Wait>& waits = editor.keys.waits;
  ASSERT_EQ(waits.size(), 21u);
  // Nothing is echoed until the 17th key finds 16 waiting; the last 4 go in
  // when the burst is over.
  for (std::size_t i = 0; i <= 16; ++i) EXPECT_EQ(waits[i].cursor.column, 1) << i;
  for (std::size_t i = 17; i <= 19; ++i) EXPECT_EQ(waits[i].cursor.column, 17) << i;
  EXPECT_EQ(waits[20].cursor.column, 21);
}

TEST(LineEditor, NonCharacterKeyPlacesPendingBeforeItActs) {
  EditorOnScreen editor;
  editor.script.burst(seq({text("abc"), named(KeyKind::left), text("d")}));
  // A separate burst does not count as waiting while the first is being read, so the "d" that ends
  // the first one is placed at once. In overwrite mode it replaces the "c" that Left stepped back
  // onto, which gives "abd" before "ef" is added.
  editor.script.burst("ef");
  editor.script.type(enterKey);
  EXPECT_EQ(editor.edit(4, 1), "abdef");
  const std::vector<Wait>& waits = editor.keys.waits;
  ASSERT_EQ(waits.size(), 8u);
  EXPECT_EQ(waits[3].cursor.column, 1);  // Left awaited, "abc" still pending
  EXPECT_EQ(waits[4].cursor.column, 3);  // "abc" placed, then Left
  EXPECT_EQ(waits[5].cursor.column, 4);  // the burst ended: "d" placed on its own
  EXPECT_EQ(waits[7].cursor.column, 6);
}

// The key line is drawn on row 25 with its entries 8 columns apart, and the cursor must be back
// behind the "a" when the next key is awaited. Wait 2 is the one after "a" and the first Ctrl-T;
// the second Ctrl-T blanks the row again, and neither changes the text being edited.
TEST(LineEditor, CtrlTShowsAndHidesTheKeyLine) {
  EditorOnScreen editor;
  editor.typeEach(seq({text("a"), ctrl(20)}));
  editor.keys.beforeRead = [&](std::size_t waits) {
    if (waits == 2) {
      EXPECT_EQ(editor.cells(25, 1, 10), "1       2 ");
      EXPECT_EQ(editor.console.cursorPosition(), (CursorPlace{4, 31}));
    }
  };
  editor.typeEach(seq({ctrl(20), text("b")}));
  editor.script.type(enterKey);
  EXPECT_EQ(editor.edit(), "ab");
  EXPECT_EQ(editor.cells(25, 1, 10), std::string(10, ' '));
}

TEST(LineEditor, BreakKeysShowTheBreakMessageAndEndTheRun) {
  for (Key breakKey : {characterKey(3), namedKey(KeyKind::ctrlBreak)}) {
    SCOPED_TRACE(static_cast<int>(breakKey.kind));
    EditorOnScreen editor;
    editor.putAt(5, 1, std::string(40, 'Q'));
    editor.typeEach(seq({text("abcdef"), named(KeyKind::home), named(KeyKind::right)}));
    // The X is still pending when the break key is read, and it has to be placed first, over the
    // "b". The q and r are typed ahead and must be discarded so that they cannot answer the
    // prompt; the k, queued on its own, outlasts the discards and does.
    editor.script.burst(Keys{characterKey('X'), breakKey, characterKey('q'), characterKey('r')});
    editor.script.type("k");
    editor.console.locate(4, 30);
    // editLine is called directly because the exception would leave edit() before its closing
    // checks; the ones on the mark, the drawing and the remaining keys are repeated below.
    EXPECT_THROW(editLine(editor.console, editor.keys), BreakRequested);
    // The message follows the end of the line and not the caret, which stood at offset 2 when the
    // break came, so "cdef" is kept. The prompt then overwrites 31 cells of the next row and
    // leaves the Q in the 32nd.
    EXPECT_EQ(editor.cells(4, 30, 14), "aXcdef*Break* ");
    EXPECT_EQ(editor.cells(5, 1, 32), "Hit any key to return to system" "Q");
    EXPECT_EQ(editor.cells(6, 1, 1), " ");  // the acknowledging key is not shown
    EXPECT_EQ(editor.console.cursorPosition(), (CursorPlace{6, 1}));
    EXPECT_EQ(editor.console.screen().mark, CursorMark::hidden);
    EXPECT_EQ(editor.script.keysLeft(), 0u);
    EXPECT_EQ(editor.script.keysDiscarded(), 2u);
    EXPECT_EQ(editor.script.discardCount(), 2);
    EXPECT_EQ(editor.script.pauseCount(), 1);
    EXPECT_GT(editor.script.pausedFor().count(), 0);
    EXPECT_EQ(editor.display.changesWithMarkShown, 0);
  }
}

// A key source whose input has ended, as in an unattended run.
struct EndedKeys : KeySource {
  // Has no return value, so raiseError must not come back. The error leaves through editLine while
  // it waits for its first key.
  Key readKey() override { raiseError(inputPastEnd); }
  bool keyWaiting() override { return false; }
  void discardTypeahead() override {}
  void pause(std::chrono::milliseconds) override {}
};

// The mark is showing while a key is awaited, so it has to be hidden on the way out by exception
// as well as after a normal read. The error reaches the caller unchanged and is not turned into an
// empty line.
TEST(LineEditor, EndOfInputWhileAwaitingAKeyPropagatesWithTheMarkHidden) {
  RecordingDisplay display;
  Console console{display};
  EndedKeys keys;
  EXPECT_EQ(errorOf([&] { editLine(console, keys); }), inputPastEnd);
  EXPECT_EQ(console.screen().mark, CursorMark::hidden);
}

}  // namespace
}  // namespace dirlume
