// The PXE Configuration panel's model, driven as a console would.
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "profiles/pxe_panel.h"
#include "profile_fixture.h"
#include "support/scripted_console.h"

namespace {

class PxePanelTest : public ProfileTest {};

TEST_F(PxePanelTest, Placeholder) { SUCCEED(); }

}  // namespace
