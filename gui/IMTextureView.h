// A view that draws one texture of the engine's table, tinted and turned, and counts as hit only where
// its pixels are opaque enough.
#pragma once

#include "gui/IMView.h"

#include <string>

class IMTextureView : public IMView {
public:
    IMTextureView() = default;
    ~IMTextureView() override;
    IMTextureView(const IMTextureView&) = delete;
    IMTextureView& operator=(const IMTextureView&) = delete;

    void Draw() override;
    bool HitTest(const POINT& p) override;
    // The texture fills the rectangle exactly unless it is turned.
    bool PaintsInsideRect() override { return rotation == 0.0f; }

    // Holds one reference to the named texture (loading it if needed); the same texture again changes nothing.
    void SetTexture(const std::wstring& name);
    void SetTexture(int slot);

    int GetTexture() const { return texture; }
    bool HasTexture() const { return hasTexture; }
    DWORD GetColour() const { return colour; }
    void SetColour(DWORD c);
    float GetRotation() const { return rotation; }
    void SetRotation(float r);
    void SetAlphaThreshold(int t) { alphaThreshold = t; }

protected:
    int texture = 0;
    DWORD colour = 0xFFFFFFFF;
    float rotation = 0.0f;
    int alphaThreshold = 255;
    bool hasTexture = false;
};
