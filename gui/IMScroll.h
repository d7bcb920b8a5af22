// A vertical scroll bar: two arrows, a track that pages, a draggable slider; it keeps a position within
// a range and reports it, and its owner moves the content.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"

class IMScroll : public IMDialogBase<IMEmptyView> {
public:
    using PositionSignal = IMSignal<long(const IMEvent&, int)>;

    IMScroll(IMDialogBase<IMEmptyView>* parent, const RECT* rect = nullptr);
    ~IMScroll() override;

    bool SetRect(const RECT& r) override;
    virtual long OnSliderMouse(const IMMouseEvent& e);
    virtual long Layout();

    long SetPosition(int p);
    IMConnection ConnectPosition(const PositionSignal::slot_type& handler) { return sigPosition.connect(handler); }
    long OnPartMouse(const IMMouseEvent& e);

    // Parts.
    IMButton* buttonUp = nullptr;
    IMButton* buttonDown = nullptr;
    IMButton* pageUp = nullptr;
    IMButton* pageDown = nullptr;
    PositionSignal sigPosition;
    IMButton* slider = nullptr;
    IMStaticPictureBase<IMTextureView>* background = nullptr;

    // Range, set by the owner before Layout.
    IMConnection holdConnection;
    int rangeMin = 0;
    int rangeMax = 100;
    int position = 0;
    int page = 10;
    int dragX = 0;
    int dragY = 0;
    int repeatTimer = 0;

private:
    int StepFor(IMControl* part) const;
    void StopRepeat();
};
