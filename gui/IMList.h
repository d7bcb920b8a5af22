// A framed box of text rows of which one can be selected with any mouse button; the owner reads the
// selected row. The list itself draws nothing: its visible parts live in a frame beside it in the parent.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMEmptyView.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"
#include "gui/IMViewControl.h"

#include <string>
#include <vector>

class IMList : public IMViewControl<IMEmptyView> {
public:
    using Row = IMStaticPictureBase<IMTextView>;
    using Picture = IMStaticPictureBase<IMTextureView>;

    // The list in layer 0 of `parent`, then its frame in the same parent and layer (so the frame lies over
    // the list and takes the pointer), with the background, the row container and the four borders.
    explicit IMList(IMDialogBase<IMEmptyView>* parent);

    // The list's own rectangle, given to the frame too; inside the frame the background and the rows fill
    // all but a one-pixel border.
    bool SetRect(const RECT& r) override;

    // A black label below the rows already there; clicking it with any button selects it.
    Row* AddRow(const std::wstring& text);
    // Null hides the selection bar; a row gets the bar across the whole width of the rows, one pixel taller.
    void Select(Row* row);
    // Selects the clicked row (the event's sender).
    long OnRowClick(const IMMouseEvent& e);

    IMDialogBase<IMEmptyView>* frame = nullptr;
    IMDialogBase<IMEmptyView>* content = nullptr;
    Picture* background = nullptr;
    Picture* borderTop = nullptr;
    Picture* borderBottom = nullptr;
    Picture* borderLeft = nullptr;
    Picture* borderRight = nullptr;
    Picture* selectionBar = nullptr;
    std::vector<Row*> rows;   // top to bottom; owned by `content`
    Row* selected = nullptr;
};
