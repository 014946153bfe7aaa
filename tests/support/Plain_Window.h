// A window that is nothing but its placement: what the configuration's placement code reads and
// sets, kept in plain members to look at afterwards.
#pragma once

#include "U_Ini.h"

#include <string>

// The setters store what they are given without clamping it, so a test sees exactly what the
// placement code asked for.
struct T_Plain_Window : T_Placement_Window {
    int top = 50, left = 60, width = 500, height = 350;
    // centred records only that centring was requested; top and left keep their values.
    bool maximized = false, sizeable = true, centred = false;
    std::string Class_Name() const override { return "TFennatropeAgentMain_Form"; }
    int Top() const override { return top; }
    int Left() const override { return left; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    bool Is_Maximized() const override { return maximized; }
    void Set_Maximized() override { maximized = true; }
    void Set_Top(int v) override { top = v; }
    void Set_Left(int v) override { left = v; }
    void Set_Width(int v) override { width = v; }
    void Set_Height(int v) override { height = v; }
    void Request_Centre() override { centred = true; }
    bool Is_Sizeable() const override { return sizeable; }
    // The minimum sizes are reported but not enforced here: Set_Width(10) leaves width at 10.
    int Min_Width() const override { return 400; }
    int Min_Height() const override { return 300; }
    // Compares the flags as well as the rectangle, so a window that was merely asked to centre
    // differs from an untouched one.
    bool operator==(const T_Plain_Window& o) const {
        return top == o.top && left == o.left && width == o.width && height == o.height &&
               maximized == o.maximized && sizeable == o.sizeable && centred == o.centred;
    }
};
