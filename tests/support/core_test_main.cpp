/*
 * Test entry point: a Qt application, then a temporary HOME and log, then every gtest test.
 */
#include "support/test_environment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    korvane::test::prepare_test_environment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
