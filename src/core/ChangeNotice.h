#pragma once
// The change notice: a dataset that writes a row of its update table (post,
// delete) tells every subscriber which table changed, so that open windows
// showing that table refresh what they show instead of reading each other's
// datasets. The notice is local to the process (other operators' changes
// arrive when a window is read again).
//
//   m_notice = ChangeNotice::subscribe([this](const TableChange& c) {
//       if (c.table == QLatin1String("articol") && c.source != &dsArticol) dsArticol.refresh();
//   });
//   ...
//   ChangeNotice::unsubscribe(m_notice);   // in the destructor
#include <QString>
#include <functional>

namespace qir {

class Dataset;

struct TableChange {
    enum class Kind { Posted, Deleted };
    QString table; // the dataset's update table
    Kind kind = Kind::Posted;
    const Dataset* source = nullptr; // the dataset that wrote the row
};

class ChangeNotice {
public:
    using Handler = std::function<void(const TableChange&)>;
    using Id = int;
    static Id subscribe(Handler h);
    static void unsubscribe(Id id);
    // Tells every subscriber (in order of subscription). A subscriber that
    // throws stops nothing: the row is written; the error is the caller's.
    static void publish(const TableChange& change);
    static int subscriberCount();
};

} // namespace qir
