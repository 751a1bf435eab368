// The browser over WebKitGTK: one WebKit view per browser. Headless (no parent view) the view lives in an
// off-screen window of its own, where pages load and run their JavaScript as in a shown one.
#pragma once

#include "browser/browser.h"

// The factory table's start function: opens WebKitGTK (false, with one line on standard error naming what
// is missing, when it cannot be had) and makes the factory.
bool ZVWebKitBrowserFactoryStart(ZVBrowserFactoryRef &r_factory);

// The page's picture, as the view last drew it: premultiplied ARGB pixels, row after row (the caller frees
// them with free); false when the page gives none.
extern "C" bool ZVBrowserSnapshot(ZVBrowserRef p_browser, uint32_t &r_width, uint32_t &r_height,
                                  uint32_t *&r_pixels);

// The base address given to HTML text set without one: an http address whose host no server has, so a
// page of text counts as remote.
constexpr const char *kZVBrowserHTMLTextBaseURL = "http://html-text.quorvane.invalid/";
// How long one wait for the web engine may take before it counts as failed.
constexpr int kZVBrowserWaitLimitMilliseconds = 30000;
