#pragma once
// The program's file dialog (the dialogs service opens every file choice
// through it).
class QFileDialog;

namespace qir {

// Makes a file dialog the program's: the widget dialog, the same on every
// desktop, its list's dates written as the operator reads them
// (15.12.2026 09:54, not the system locale's "15 Dec 2026").
void configureFileDialog(QFileDialog& dialog);

} // namespace qir
