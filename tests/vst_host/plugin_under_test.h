#pragma once

// The plug-in module named on the test host's command line, shared by every
// check file linked into the host.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/vst_host/vst_host.h"

namespace qvx::vst::vsthost {

const std::string& pluginUnderTestPath();
// Loaded on first use and kept until the program ends.
PluginModule& pluginUnderTest();

// A fresh effect of the plug-in under test for each check, with a recorder
// that has forgotten everything before it.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pluginUnderTest().isLoaded()) << pluginUnderTestPath() << ": " << pluginUnderTest().error();
        HostRecorder::instance().reset();
        instance = std::make_unique<PluginInstance>(pluginUnderTest().entryPoint());
        ASSERT_NE(instance->effect(), nullptr);
    }
    void TearDown() override { instance.reset(); }

    HostRecorder& host() { return HostRecorder::instance(); }
    PluginInstance& plugin() { return *instance; }

    std::unique_ptr<PluginInstance> instance;
};

}  // namespace qvx::vst::vsthost
