# Precompiled headers (-DQIR_PCH=ON; ./test.sh leaves them off: on an
# eight-core machine eight compiles mapping a 190 MB precompiled header each
# ran slower than eight parsing the headers): the Qt,
# standard and project headers that most sources include, parsed once per
# library instead of once per source. Off by default: a compiler cache shared
# between checkouts hits more often without them, and the header check
# (qir_header_check) never uses them, so a header that forgets an include it
# needs still fails the build.
option(QIR_PCH "Precompile the most included headers of each library and test program" OFF)

set(QIR_PCH_CORE
    <QString> <QStringList> <QList> <QHash> <QDate> <QDateTime> <QFile> <QDir> <QRegularExpression>
    <QPointer> <QApplication> <QDialog> <QPushButton> <QLineEdit> <QLabel> <QVBoxLayout> <QHBoxLayout>
    <QDateEdit> <QComboBox> <QCheckBox> <QGroupBox> <QToolButton>
    <algorithm> <functional> <memory> <optional> <vector>
    <core/Decimal.h> <core/Value.h> <core/Params.h> <core/Result.h> <core/Dialogs.h> <core/Connection.h>
    <core/Dataset.h> <core/Session.h> <core/Window.h> <core/SqlCatalog.h> <core/grid/GridView.h>
    <core/grid/GridWidget.h>)
set(QIR_PCH_APP ${QIR_PCH_CORE}
    <app/door/WindowRegistry.h> <app/door/WindowContracts.h> <app/families/CodeListWindow.h>
    <app/families/QueryWindow.h> <app/families/DocEditorWindow.h>)
set(QIR_PCH_TEST ${QIR_PCH_APP} <support/QtPrinters.h> <gtest/gtest.h> <support/FakeDialogs.h> <support/TestDb.h> <support/TestSession.h>)

# qir_precompile(<target> CORE|APP|TEST)
function(qir_precompile target level)
  if(QIR_PCH)
    target_precompile_headers(${target} PRIVATE ${QIR_PCH_${level}})
  endif()
endfunction()
