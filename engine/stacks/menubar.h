// The menu bar: the group whose buttons are the menus of the focused stack. A stack that names a menubar
// group records it as the current one while it has the focus; the default menubar group stands in for it
// (and takes its place once it is deleted). This host has no native menu bar to draw: the group in use is
// what accelerator keys and the tool change look at.
#pragma once

class ZVObject;

// The menubar group in use: the current one, else the default one; null when neither exists.
ZVObject *ZVMenubarGetInUse();
// The stack whose menubar group is the current one, or null.
ZVObject *ZVMenubarGetStack();
// Records the current menubar group and the stack that named it (null for both clears it).
void ZVMenubarSetCurrent(ZVObject *p_group, ZVObject *p_stack);
// Brings the menu bar up to date: a deleted current group gives way to the default one.
void ZVMenubarUpdate();
// Puts the menu bar behind the menu and execution-state seams.
void ZVMenubarInstallSeams();
