// Start-up and exit of the window set.
#pragma once

// Creates the six windows in their order (main window, system settings, diagnostics, progress,
// about, schedules) as the process-wide Form1 .. Form6. Nothing is written to the device.
void CreateForms();

// Destroys them in the reverse order (which closes the serial port) and empties the process-wide
// receive strings.
void DestroyForms();
