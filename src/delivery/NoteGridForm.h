#pragma once
// A window over one delivery note's rows: its own dataset and grid, and the
// note it was opened on.
#include "core/DocumentKey.h"
#include "core/Window.h"

namespace qir {
class Dataset;
namespace grid {
class GridWidget;
}

class TNoteGridForm : public Form {
protected:
    using Form::Form;

    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    DocumentKey m_note;
};

} // namespace qir
