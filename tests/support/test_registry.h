#pragma once
// Test classes register themselves here; the shared main of each test executable runs
// every registered class in turn (QTest::qExec), so one executable holds many classes.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace dk::test {

struct Registration {
    const char *name;
    std::function<std::unique_ptr<QObject>()> make;
};

inline std::vector<Registration> &registry()
{
    static std::vector<Registration> all;
    return all;
}

struct Registrar {
    Registrar(const char *name, std::function<std::unique_ptr<QObject>()> make)
    {
        registry().push_back({name, std::move(make)});
    }
};

} // namespace dk::test

#define DK_REGISTER_TEST(Class) \
    static ::dk::test::Registrar dk_registrar_##Class(#Class, [] { return std::make_unique<Class>(); });
