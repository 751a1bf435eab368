// The C library's locale: its character classes (the console's character set among them) and its
// collation follow the user's environment in a program whose host asks for it at start-up. Taking the
// user's locale reads its tables from disk, about a tenth of the time an empty program takes from start
// to exit, so it is taken where it is first needed: the console's character set, and the start of a
// library that reads the C library's locale for its own (GLib's, CUPS's). Numbers keep the "C" form.
#pragma once

// From now on the C library's character classes and collation are the user's, taken at their first need.
void ZVSLocaleFollowUser();
// Takes the user's locale now when it is followed and not taken yet; nothing otherwise.
void ZVSLocaleMakeReady();
// Whether the user's locale has been taken.
bool ZVSLocaleIsTaken();
