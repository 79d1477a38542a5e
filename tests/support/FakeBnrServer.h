#pragma once
// A central-bank rate server for tests: the outside web service of
// support/FakeHttpsServer.h (HTTPS on 127.0.0.1) serving the files the test
// puts in `files` (path -> body); any other path is a 404. `status` answers
// every request with that error instead, `silent` never answers (time-outs).
// `requests` here are the paths asked, in order.
#include "support/FakeHttpsServer.h"
#include <QHash>
#include <QStringList>

namespace qir::test {

class FakeBnrServer : public FakeHttpsServer {
public:
    FakeBnrServer() {
        seen = [this](const Request& r) { requests << r.path; };
        answer = [this](const Request& r) -> Reply {
            if (status) return {status, "text/html", "<html><body>eroare</body></html>"};
            if (files.contains(r.path)) return {200, "text/xml", files.value(r.path)};
            return {404, "text/html", "<html><body>404</body></html>"};
        };
    }

    QHash<QString, QByteArray> files;
    int status = 0; // non-zero: every answer is this HTTP error
    QStringList requests; // paths asked, in order
};

} // namespace qir::test
