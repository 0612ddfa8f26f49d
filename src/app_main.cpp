/*
 * Runs the process between log setup and exit. It refuses to start when the guard finds another
 * instance, then builds the controller and runs it, logging any exception instead of letting it
 * escape.
 */
#include "app_main.h"

#include "logger.h"
#include "single_instance.h"

namespace korvane {

int app_main(const SingleInstance& guard, const ControllerFactory& make_controller) {
    logger().info("开始主程序...");
    if (!guard.check_single_instance()) {
        logger().info("检测到其他实例，退出");
        return 1;
    }
    try {
        logger().info("创建主窗口...");
        std::unique_ptr<Controller> controller = make_controller();
        logger().info("主窗口创建成功");
        logger().info("开始运行...");
        controller->run();
        logger().info("程序运行结束");
    } catch (const std::exception& e) {
        logger().critical(std::string("程序运行出错: ") + e.what(), std::current_exception());
    } catch (...) {
        logger().critical("程序运行出错: unknown error", std::current_exception());
    }
    logger().info("清理锁文件...");
    // Reached after success and after any caught failure, so the lock is always released, and the
    // status stays 0 even when run failed.
    guard.cleanup_lock();
    return 0;
}

} // namespace korvane
