// Where the task note opens: on a spot of the screen where it hides none of the working window's items,
// the nearest such spot to its usual corner; where the screen has no such room, at the usual corner.
// A place the child has dragged the note to is kept.
#pragma once

#include "gui/IMEmptyView.h"
#include "gui/IMViewControl.h"

#include <vector>

class IMNote;
class XMLFileSystem;
template <class FS>
class IMFileViewDialog;

class NotePlacer : public IMViewControl<IMEmptyView> {
public:
    // An invisible helper in `screen`, which holds `note` and `working`; the note may use the screen left
    // of `sideColumn` (where the screen's own buttons begin).
    NotePlacer(IMDialogBase<IMEmptyView>* screen, IMNote* note, IMFileViewDialog<XMLFileSystem>* working,
               int sideColumn);

    // Run after the note was shown or hidden by the side button: a note that opens is placed.
    long AfterToggle();
    // The spot for a note of the given size, in the screen's space: its top-left corner.
    POINT Spot(int width, int height);

private:
    // The items of the working window as the child sees them, in the screen's space.
    std::vector<RECT> ItemRects();

    IMNote* note;
    IMFileViewDialog<XMLFileSystem>* working;
    int sideColumn;
    // Where this helper last put the note; a note found elsewhere was moved by the child.
    POINT placed;
};
