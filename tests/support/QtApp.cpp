/*
 * Registers one gtest global environment that prepares the whole test binary before any test runs:
 * it makes Qt headless unless a platform is already chosen, gives settings a private folder, then
 * builds the QApplication. It tears these down in reverse afterwards. spinEvents and waitUntil
 * pump that application's events for tests.
 */
#include "QtApp.h"
#include "PostedEvents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "PrivateSettings.h"
#include "ScopedEnvironment.h"

namespace {

class QtEnvironment final : public testing::Environment {
public:
    void SetUp() override
    {
        // Headless also when the binary is run by hand.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            m_env->set("QT_QPA_PLATFORM", "offscreen");
        // Whatever the developer's own settings hold cannot change a result.
        m_settings.emplace();
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        drainAfterEachTest();
    }
    void TearDown() override
    {
        // The application goes first, then the settings folder, then the restored variables.
        m_app.reset();
        m_settings.reset();
        m_env.reset();
    }

private:
    int m_argc = 1;
    char m_name[8] = "tests";
    // QApplication keeps argc and argv, so they are members that outlive it.
    char* m_argv[2] = {m_name, nullptr};
    std::optional<ScopedEnvironment> m_env{std::in_place};
    std::optional<PrivateSettings> m_settings;
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void spinEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Polls in 5 ms slices; done is asked once more after timing out, so a condition met during
    // the last slice still counts.
    while (!done() && clock.elapsed() < timeoutMs)
        spinEvents(5);
    return done();
}
