// The shared library's dynamic symbol table holds the exported functions and the
// methods of the exported class, and nothing else of ours, each in the version node of
// the release that added it. The same names stand in the export table of the Windows
// build's DLL, when the test command names it in NOLMAK_WINDOWS_DLL.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_path.h"

#ifndef NOLMAK_LIBRARY
#error "NOLMAK_LIBRARY must name the shared library"
#endif

namespace {

std::string demangled(const std::string &name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

// Defined dynamic symbols, each with the version node it is bound to.
std::map<std::string, std::string> versionedSymbols(const std::string &library)
{
    std::map<std::string, std::string> names;
    const std::string command = "nm -D --defined-only " + library;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream in(line);
        std::string address, type, name;
        // "A" lines name the version node itself, not a symbol.
        if (!(in >> address >> type >> name) || type == "A")
            continue;
        const size_t at = name.find('@');
        names[name.substr(0, at)] = at == std::string::npos ? std::string() : name.substr(name.find_first_not_of('@', at));
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

std::set<std::string> definedSymbols(const std::string &library)
{
    std::set<std::string> names;
    for (const auto &[name, version] : versionedSymbols(library))
        names.insert(name);
    return names;
}

// The names of a DLL's export table, as the cross toolchain's objdump lists it:
// "\t[   3] name" lines after "[Ordinal/Name Pointer] Table".
std::set<std::string> dllExports(const std::string &library)
{
    std::set<std::string> names;
    const std::string command = "x86_64-w64-mingw32-objdump -p '" + library + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[4096];
    bool inTable = false;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text(line);
        if (text.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            inTable = true;
            continue;
        }
        const size_t close = text.find("] ");
        if (!inTable || text.find('[') == std::string::npos || close == std::string::npos) {
            inTable = inTable && text.find_first_not_of(" \t\r\n") != std::string::npos;
            continue;
        }
        std::string name = text.substr(close + 2);
        name.erase(name.find_last_not_of(" \r\n") + 1);
        names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

void expectTheFunctionsAndTheClassMethodsOnly(const std::set<std::string> &symbols)
{
    ASSERT_FALSE(symbols.empty());

    const std::set<std::string> functions = {
        "nolmak_create",        "nolmak_destroy",    "nolmak_set_local_ip",       "nolmak_set_local_ip_by_iface",
        "nolmak_discover_all_devices", "nolmak_last_found_devices", "nolmak_get_info", "nolmak_set_network_params",
        "nolmak_send_reboot",   "nolmak_update_gpg", "nolmak_update_gpg_progress"};
    const std::string classPrefix = "Wendaro::Nolmak::Nolmak::";
    std::set<std::string> methods;
    for (const std::string &symbol : symbols) {
        if (functions.count(symbol) != 0)
            continue;
        const std::string name = demangled(symbol);
        ASSERT_EQ(name.rfind(classPrefix, 0), 0u) << "exported: " << name;
        const std::string method = name.substr(classPrefix.size());
        methods.insert(method.substr(0, method.find_first_of("([")));
    }
    for (const std::string &function : functions)
        EXPECT_EQ(symbols.count(function), 1u) << function;
    for (const char *method : {"Nolmak", "~Nolmak", "openConn", "closeConn", "sendReboot", "getInfo",
                               "setNetworkParams", "setLocalIP", "discoverAllDevices", "updateGPG",
                               "getLocalIPAddresses", "setLocalIPByIface", "foundDevices"})
        EXPECT_EQ(methods.count(method), 1u) << method;
}

TEST(Exports, TheFunctionsAndTheClassMethodsOnly)
{
    expectTheFunctionsAndTheClassMethodsOnly(definedSymbols(NOLMAK_LIBRARY));
}

// A program built against a later interface fails to load against an older library
// instead of at its first call: what 1.1 added, the C function and the class's update
// with a progress callback, is bound to NOLMAK_1.1, everything else to NOLMAK_1.
TEST(Exports, WhatEachReleaseAddedCarriesItsVersion)
{
    const std::map<std::string, std::string> symbols = versionedSymbols(NOLMAK_LIBRARY);
    ASSERT_FALSE(symbols.empty());
    const auto addedIn11 = [](const std::string &symbol) {
        const std::string name = demangled(symbol);
        return name == "nolmak_update_gpg_progress" ||
               (name.rfind("Wendaro::Nolmak::Nolmak::updateGPG(", 0) == 0 && name.find("void (*)(") != std::string::npos);
    };
    int added = 0;
    for (const auto &[symbol, version] : symbols) {
        added += addedIn11(symbol) ? 1 : 0;
        EXPECT_EQ(version, addedIn11(symbol) ? "NOLMAK_1.1" : "NOLMAK_1") << demangled(symbol);
    }
    EXPECT_EQ(added, 2) << "the function and the overload of 1.1 are both exported";
}

TEST(Exports, WindowsDllExportsTheSame)
{
    const char *dll = std::getenv("NOLMAK_WINDOWS_DLL");
    if (dll == nullptr || *dll == '\0')
        GTEST_SKIP() << "NOLMAK_WINDOWS_DLL names no DLL: the Windows stage of the test command sets it";
    expectTheFunctionsAndTheClassMethodsOnly(dllExports(dll));
}

} // namespace
