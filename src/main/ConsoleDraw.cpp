#include "main/Console.h"

// Drawing of the console panel; the console font's metrics give the line height.
int CConsole::LineHeight() { return 12; }

void CConsole::Draw() {}
