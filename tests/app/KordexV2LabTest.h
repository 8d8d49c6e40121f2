// Two KORDEX V2 cameras of camsim in a lab, and the camera library bound for the test.
// Camera 1 (198.18.1.10, 00:50:C2:52:01:0A) has applications, takes its address from DHCP and
// updates quickly; camera 2 (198.18.1.11, 00:50:C2:52:01:0B) has no application, lists no
// network interface and refuses updates.
#pragma once

#include "RecordingUserInterface.h"
#include "kordexv2/UNolmakLibrary.h"
#include "lab_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class KordexV2LabTest : public lab::LabTest {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "2",
            "--set", "1.iface.1=eth0,1,00:50:C2:52:01:0A,198.18.1.10,255.254.0.0,198.18.0.1",
            "--set", "1.update_interval_ms=20",
            "--set", "2.apps=",
            "--set", "2.interfaces=0",
            "--set", "2.refuse=12",
            "--set", "2.refuse_commands=0xADA7"};
  }
  void SetUp() override {
    TestCoreApplication();
    lab::LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QString error;
    ASSERT_TRUE(Library.Load(error)) << error.toStdString();
  }

  TNolmakLibrary Library;
};
