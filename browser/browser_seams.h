// What the browser library gives the engine at start-up: a program that has it runs do ... in browser in
// the card's browser widget.
#pragma once

void ZVBrowserInstallSeams();
