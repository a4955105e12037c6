// Each test starts the program (the build with the test seam) on its own display.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace cobblestrand::e2e {

class Program : public ::testing::Test {
  protected:
    Program() : Program(COBBLESTRAND_E2E_PROGRAM) {}
    // Another copy of the program, with more environment for it.
    explicit Program(std::string program, std::vector<std::string> environment = {})
        : harness(std::move(program), std::move(environment)) {}

    void SetUp() override {
        before_start();
        session = harness.start_program();
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "--- what the program wrote ---\n" << harness.program_log() << "\n";
        }
    }
    // What a test needs in place before the program starts, such as settings files.
    virtual void before_start() {}

    Json invoke(std::string_view command, const Json& arguments = Json::object()) const {
        return harness.invoke(*session, command, arguments);
    }
    // {"rejected": text} of a refused call.
    static Json refused(std::string_view text) { return {{"rejected", text}}; }
    static Json value(const Json& v) { return {{"value", v}}; }

    Harness harness;
    std::unique_ptr<Session> session;
};

}  // namespace cobblestrand::e2e
