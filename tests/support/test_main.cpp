// Entry of every test binary: one offscreen application for the whole run. Built a second time
// with TILLORA_OWN_PROCESS_NAMESPACE for the binaries that start the till or fiskon as programs.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#ifdef TILLORA_OWN_PROCESS_NAMESPACE
#include "process_namespace.h"
#endif

int main(int argc, char** argv) {
#ifdef TILLORA_OWN_PROCESS_NAMESPACE
    if (const std::optional<int> status = testsupport::RunInOwnProcessNamespace(argv)) return *status;
#endif
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
