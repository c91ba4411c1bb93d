#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The changes a test makes to its process's environment (variables, the
/// current folder, the C locale), each put back exactly as it was when the
/// object goes, the last first: a variable that was unset is unset again, not
/// left empty. Every test that changes any of them does it through one of
/// these, so that no test changes what the next one meets:
///     ScopedEnvironment env;
///     env.unset("TMPDIR");
///     env.setCurrentFolder(dir);
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
            (*undo)();
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const std::string& value)
    {
        keep(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        keep(name);
        ::unsetenv(name);
    }

    /// The current folder as it is now comes back at the end, also when the
    /// code under test is what moves it.
    void keepCurrentFolder()
    {
        if (m_folderKept)
            return;
        m_folderKept = true;
        m_undo.push_back([was = std::filesystem::current_path()] {
            std::error_code ignored; // a destructor must not throw
            std::filesystem::current_path(was, ignored);
        });
    }
    void setCurrentFolder(const std::filesystem::path& folder)
    {
        keepCurrentFolder();
        std::filesystem::current_path(folder);
    }

    /// False, and nothing changed, when the locale is not installed.
    bool setLocale(int category, const char* name)
    {
        const std::string was = std::setlocale(category, nullptr);
        if (!std::setlocale(category, name))
            return false;
        m_undo.push_back([category, was] { std::setlocale(category, was.c_str()); });
        return true;
    }

private:
    void keep(const char* name)
    {
        const char* value = std::getenv(name);
        m_undo.push_back([name = std::string(name), was = value ? std::optional<std::string>(value) : std::nullopt] {
            if (was)
                ::setenv(name.c_str(), was->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        });
    }

    std::vector<std::function<void()>> m_undo;
    bool m_folderKept = false;
};
