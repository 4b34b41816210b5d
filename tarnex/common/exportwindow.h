#pragma once
// The export window as the measurement screen opens it.

// Shows the export window modal; nothing without the window.
void export_show();
