#pragma once
// The row a command of a list works on ("Ok", "Editeaza"...): the row the
// list draws as current, whose record is the dataset's current one.
namespace qir {

class Dataset;

// Whether the list has a row current: when it has none (it shows no row, or
// a group row is current), the operator is told "Nu ati ales nici un rand
// din lista!".
bool rowChosen(const Dataset& ds);

} // namespace qir
