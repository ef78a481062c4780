#pragma once
// Radio buttons of a button group checked by the arrow keys that move to them, as a group of
// auto-exclusive radio buttons behaves. A button group checks the button an arrow key moves to
// only while the one it leaves is checked, so a group that starts with none checked would never
// be answered from the keyboard. GUI thread only.

class QButtonGroup;

// From now on, an arrow key that moves the focus from one button of `group` to another checks the
// one it moved to. Buttons added later are not covered.
void CheckRadioOnArrowKeys(QButtonGroup& group);
