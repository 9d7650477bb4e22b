// Vornhale: the studio photograph of the pedal and the toggle-lever sprite strip.
//
// Rendered by scripts/render-artwork. One scene unit is one pixel of the 1254 x 1254 skin:
// world x = skin x, world z = -(skin y), world y = height above the enclosure's top face.
// The camera is orthographic and looks straight down, so every position written here as
// skin pixels lands on exactly those pixels; the editor relies on that for the knob
// cut-outs, the LED and the lever sprite.
//
// Declared from the command line:
//   Part = 0  the photograph (skin.png)
//   Part = 1  one frame of the lever sprite (lever.png), 100 x 135 over the bushing:
//             Frame = 0 lever up, 1 centred (toward the viewer), 2 down
//   Quality = 0 draft (quick look) .. 1 final (soft shadows at full sample count)

#version 3.7;

#ifndef (Part) #declare Part = 0; #end
#ifndef (Quality) #declare Quality = 1; #end
#ifndef (Frame) #declare Frame = 1; #end

global_settings {
    assumed_gamma 1.0
    max_trace_level 10
    ambient_light rgb 0
}

#include "functions.inc"
#include "fonts.inc"       // written by the render script: TitleFont, LabelFont, VendorFont
#include "layout.inc"
#include "materials.inc"
#include "parts.inc"

// ---------------------------------------------------------------------------------------
// Camera: orthographic, straight down; the image plane spans skin pixels 0..1254 in x and y.
#if (Part = 0)
    #declare CamX0 = 0; #declare CamY0 = 0; #declare CamW = SkinSize; #declare CamH = SkinSize;
#else
    #declare CamX0 = LeverRectX; #declare CamY0 = LeverRectY;
    #declare CamW = LeverRectW; #declare CamH = LeverRectH;
#end
camera {
    orthographic
    location <CamX0 + CamW / 2, 3000, -(CamY0 + CamH / 2)>
    direction <0, -1, 0>
    right <CamW, 0, 0>
    up <0, 0, CamH>
}

#include "studio.inc"
#if (Part = 0)
    #include "pedal.inc"
#else
    #include "lever.inc"
#end
