// The main of a benchmark that drives windows: an offscreen application, the
// operator's messages (none expected) printed to stderr, the shared set-up
// made once before the benchmarks run.
#pragma once
#include "core/Dialogs.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace qir::bench {

class QuietDialogs : public WidgetDialogs {
public:
    void message(const QString& text, MessageKind, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

template <class SetUp>
int runWindowBenchmarks(int argc, char** argv, SetUp setUp) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    Dialogs::setInstance(nullptr);
    return 0;
}

} // namespace qir::bench
