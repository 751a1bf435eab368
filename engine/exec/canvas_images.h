// The canvas module's images from files, from the resource folder of the running module's extension and
// from encoded data: the engine's image representations decode them (or play a compiled drawing), and the
// first frame becomes the canvas image.
#pragma once

#include "foundation/value.h"

// A relative path is resolved against the folder of the default target's stack file when a file exists
// there, else against the current folder.
void ZVCanvasImageMakeWithPath(ZVStringRef p_path, ZVValueRef &r_image);
void ZVCanvasImageMakeWithResourceFile(ZVStringRef p_name, ZVValueRef &r_image);
// Data beginning with "QVD" is a compiled drawing, anything else an encoded image.
void ZVCanvasImageMakeWithData(ZVDataRef p_data, ZVValueRef &r_image);
