// The user-field template editor driven as its window drives it: choosing templates, typing
// and placing fields, the boxes of refused input, and the templates' files on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "profile_fixture.h"
#include "profiles/profile_hooks.h"
#include "profiles/user_field_editor.h"
#include "support/scripted_console.h"

namespace {

// Each test starts from a profile Bench.pxe whose USER_FIELDS_TEMPLATE holds profile_template,
// loaded as the product's settings, and counts only the publishes of the user-field list.
class UserFieldEditorTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // profile_template is read here, after the constructor, so a subclass that sets it in its
    // constructor gets its name into the profile file.
    WriteFile("MERVO_override/PXE/Bench.pxe", "[TEMPLATES]\r\nUSER_FIELDS_TEMPLATE = \"" + profile_template + "\"\r\n");
    UseProfile("Bench.pxe");
    ASSERT_EQ(LoadProductINI(1), 0);
    published = 0;
    // The hook captures this fixture, so it is swapped for a no-op in TearDown before the fixture
    // goes away.
    GetProfileHooks().publish_option_list = [this](OptionList list) {
      if (list == OptionList::kUserFields) ++published;
    };
  }
  void TearDown() override {
    GetProfileHooks().publish_option_list = [](OptionList) {};
    ProfileTest::TearDown();
  }

  std::string Usr(const std::string& name) { return ReadFile("MERVO_override/UserFieldTemplates/" + name); }
  // Fills the editor's inputs the way the window's controls would; SetKind and SetScope refuse
  // values out of range, so a refused value stops the test here.
  void Type(int kind, const std::string& name, bool required = false, int scope = 0) {
    ASSERT_TRUE(editor.SetKind(kind));
    editor.SetFieldName(name);
    editor.SetRequired(required);
    ASSERT_TRUE(editor.SetScope(scope));
  }
  // One row per field, as UserFieldRow renders it; the expectations show "R" for a required field,
  // then "Dev" for scope 0 or "Sys" for scope 1, then the stored name.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const UserFieldRecord& f : editor.View().fields) rows.push_back(UserFieldRow(f));
    return rows;
  }

  std::string profile_template;
  ScriptedConsole console;
  UserFieldEditor editor;
  int published = 0;
};

// Kind 2 wraps the name as <PROMPT2:...>; the expected value type 17 is one more than the 16 of
// the plain, not required "Customer" in the next test.
TEST_F(UserFieldEditorTest, FirstFieldCreatesTheTemplateTheProfileThenNames) {
  editor.Open();
  EXPECT_EQ(editor.View().chosen_template, "");
  EXPECT_EQ(UserFieldKinds().size(), 11u);
  EXPECT_EQ(UserFieldKinds()[10], "<SLOT_LOCATION>");
  Type(2, "Job Number", true);
  // With no template chosen, Add takes the name given here, creates that file and publishes the
  // list once.
  ASSERT_TRUE(editor.Add("Site.USR"));
  EXPECT_EQ(Usr("Site.USR"),
            "[REPORT_TEMPLATE]\r\n  USER_FIELDS                 = 1\r\n"
            "  USER_FIELD_NAME_00          = \"<PROMPT2:Job Number>\"\r\n"
            "  USER_FIELD_VALUE_TYPE_00  = 17\r\n  USER_FIELD_VALUE_00         = \"\"\r\n");
  EXPECT_EQ(Rows(), std::vector<std::string>{"RDev <PROMPT2:Job Number>"});
  EXPECT_EQ(editor.View().fields[0].display_name, "Job Number");
  EXPECT_EQ(editor.View().chosen_template, "Site");
  EXPECT_EQ(published, 1);
  // The profile named no template: it takes this one, on disk too.
  EXPECT_EQ(GetProductSettings()->user_fields_template, "Site");
  std::string stored;
  GetIniValue(ReadFile("MERVO_override/PXE/Bench.pxe"), "[TEMPLATES]", "USER_FIELDS_TEMPLATE", stored);
  EXPECT_EQ(stored, "Site");
  EXPECT_EQ(CurrentUserFields()->size(), 1u);

  // Selecting shows the prompt's number as its kind and its caption.
  Type(0, "");
  ASSERT_TRUE(editor.SelectField(0));
  EXPECT_EQ(editor.View().kind, 2);
  EXPECT_EQ(editor.View().field_name, "Job Number");
  EXPECT_TRUE(editor.View().required);
}

// Leading and trailing spaces are dropped from a name, kind 5 stores the typed path as <FILE:...>
// and shows its base name, and kind 7 ignores the typed name.
TEST_F(UserFieldEditorTest, FieldsAreBuiltPlacedAndRemovedInTheFile) {
  WriteFile("MERVO_override/UserFieldTemplates/Alpha.usr", "");
  WriteFile("MERVO_override/UserFieldTemplates/Site.usr", "");
  editor.Open();
  EXPECT_EQ(editor.View().templates, (std::vector<std::string>{"Alpha", "Site"}));
  // "site" chooses Site: template names match in any case.
  ASSERT_TRUE(editor.ChooseTemplate("site"));
  Type(0, "  Customer ");
  ASSERT_TRUE(editor.Add(""));
  Type(5, "C:\\lists\\po.txt", false, 1);
  ASSERT_TRUE(editor.Add(""));
  Type(7, "ignored", true);
  ASSERT_TRUE(editor.Add(""));
  EXPECT_EQ(Rows(), (std::vector<std::string>{" Dev Customer", " Sys <FILE:C:\\lists\\po.txt>", "RDev <SYSID>"}));
  EXPECT_EQ(editor.View().fields[1].display_name, "po");

  // The third field climbs to the top in two moves; a third move is refused there, and Update then
  // rewrites the field at 0 as "Lot".
  ASSERT_TRUE(editor.SelectField(2));
  ASSERT_TRUE(editor.MoveUp());
  ASSERT_TRUE(editor.MoveUp());
  EXPECT_FALSE(editor.MoveUp());
  EXPECT_EQ(editor.View().selected, 0);
  Type(1, "Lot", false, 1);
  ASSERT_TRUE(editor.Update());
  // Order is Lot, Customer, file: Customer moves to the end, then the file field, now at 1, is
  // deleted, leaving Lot then Customer.
  ASSERT_TRUE(editor.SelectField(1));
  ASSERT_TRUE(editor.MoveDown());
  EXPECT_FALSE(editor.MoveDown());
  ASSERT_TRUE(editor.SelectField(1));
  ASSERT_TRUE(editor.Delete());
  const std::string expected = "[REPORT_TEMPLATE]\r\n  USER_FIELDS                 = 2\r\n"
                               "  USER_FIELD_NAME_00          = \"<PROMPT1:Lot>\"\r\n"
                               "  USER_FIELD_VALUE_TYPE_00  = 32\r\n  USER_FIELD_VALUE_00         = \"\"\r\n"
                               "  USER_FIELD_NAME_01          = \"Customer\"\r\n"
                               "  USER_FIELD_VALUE_TYPE_01  = 16\r\n  USER_FIELD_VALUE_01         = \"\"\r\n";
  EXPECT_EQ(Usr("Site.usr"), expected);
  // Editing the fields of a template that already exists publishes nothing.
  EXPECT_EQ(published, 0);
  EXPECT_TRUE(console.Boxes().empty());
}

struct Refusal {
  int kind;
  std::string name;
  // Only a prefix is compared, so the box's text may go on.
  std::string box;  // the start of the box's text
};

TEST_F(UserFieldEditorTest, RefusedInputLeavesTheFileAsItWas) {
  // Eleven fields, so one more Add is allowed and the limit of 12 can be reached.
  std::string eleven = "[REPORT_TEMPLATE]\r\n  USER_FIELDS = 11\r\n";
  for (int i = 0; i < 11; ++i) eleven += FormatText("  USER_FIELD_NAME_%02d = \"F%d\"\r\n", i, i);
  WriteFile("MERVO_override/UserFieldTemplates/Site.usr", eleven);
  editor.Open();
  const std::vector<Refusal> cases = {
      {0, "Say \"hi\"", "A field name cannot hold a double quote"},
      {0, "two\r\nlines", "A field name cannot hold a double quote"},
      {0, "USER_FIELD_NAME_03", "A field name cannot hold the text USER_FIELD"},
      {2, "a>b", "The name of a prompt or file field cannot hold"},
      {0, std::string(80, 'x'), "A field name can be at most 79"},
      {3, std::string(70, 'x'), "A field name can be at most 79"},
      {0, "", "Type the field's name first."},
  };
  for (const Refusal& c : cases) {
    Type(c.kind, c.name);
    const size_t boxes = console.Boxes().size();
    EXPECT_FALSE(editor.Add("")) << c.name;
    ASSERT_EQ(console.Boxes().size(), boxes + 1) << c.name;
    EXPECT_EQ(console.Boxes().back().text.rfind(c.box, 0), 0u) << console.Boxes().back().text;
    // Every refusal shows exactly one box and leaves the file byte for byte as written.
    EXPECT_EQ(Usr("Site.usr"), eleven) << c.name;
  }
  // UserFieldKinds has 11 entries, so kinds run 0 to 10.
  EXPECT_FALSE(editor.SetKind(11));
  Type(0, "Twelfth");
  ASSERT_TRUE(editor.Add(""));
  const std::string twelve = Usr("Site.usr");
  Type(0, "Thirteenth");
  EXPECT_FALSE(editor.Add(""));
  EXPECT_EQ(console.Boxes().back().text, "A template holds at most 12 fields.");
  EXPECT_EQ(Usr("Site.usr"), twelve);
  EXPECT_EQ(editor.View().fields.size(), 12u);
  // A template name with a folder or a quote is refused too.
  for (const char* name : {"..\\up", "a\"b", "sub/x", ""}) {
    EXPECT_FALSE(editor.NewTemplate(name)) << name;
  }
  EXPECT_EQ(UserFieldTemplateNames(), std::vector<std::string>{"Site"});
}

TEST_F(UserFieldEditorTest, NewAndDeletedTemplatesPublishTheList) {
  WriteFile("MERVO_override/UserFieldTemplates/Site.usr",
            "[REPORT_TEMPLATE]\r\n  USER_FIELDS = 1\r\n  USER_FIELD_NAME_00 = \"Job\"\r\n");
  editor.Open();
  // The new template takes a copy of the chosen template's fields, becomes the chosen one and
  // publishes the list.
  ASSERT_TRUE(editor.NewTemplate("Copy"));
  EXPECT_EQ(editor.View().chosen_template, "Copy");
  EXPECT_EQ(editor.View().templates, (std::vector<std::string>{"Copy", "Site"}));
  EXPECT_NE(Usr("Copy.usr").find("\"Job\""), std::string::npos);
  EXPECT_EQ(published, 1);
  // The name differs from Site only in case, so it counts as taken, and no publish follows.
  EXPECT_FALSE(editor.NewTemplate("site"));  // exists already
  EXPECT_EQ(published, 1);

  // The scripted answer decides the confirmation box: No keeps the file, Yes deletes it and
  // publishes again.
  console.Answer(Answer::kNo);
  EXPECT_FALSE(editor.DeleteTemplate());
  EXPECT_TRUE(fs::Exists(fs::Resolve("MERVO_override/UserFieldTemplates/Copy.usr")));
  console.Answer(Answer::kYes);
  ASSERT_TRUE(editor.DeleteTemplate());
  const ScriptedConsole::Box box = console.Boxes().back();
  EXPECT_EQ(box.title, "File Deletion Warning");
  EXPECT_EQ(box.text, "Are you sure you wish to delete this template?\r\n\r\n" + State().override_folder +
                          "UserFieldTemplates\\Copy.usr");
  EXPECT_FALSE(fs::Exists(fs::Resolve("MERVO_override/UserFieldTemplates/Copy.usr")));
  EXPECT_EQ(editor.View().templates, std::vector<std::string>{"Site"});
  EXPECT_EQ(published, 2);
}

class ProfileNamesTemplateTest : public UserFieldEditorTest {
 protected:
  // Set in the constructor so that SetUp writes this name into Bench.pxe.
  ProfileNamesTemplateTest() { profile_template = "Second.usr"; }
};

TEST_F(ProfileNamesTemplateTest, OpeningChoosesTheProfilesTemplateAndKeepsIt) {
  WriteFile("MERVO_override/UserFieldTemplates/First.usr", "");
  WriteFile("MERVO_override/UserFieldTemplates/Second.usr",
            "[REPORT_TEMPLATE]\r\n  USER_FIELDS = 1\r\n  USER_FIELD_NAME_00 = \"<PROMPT9:Odd>\"\r\n");
  editor.Open();
  EXPECT_EQ(editor.View().chosen_template, "Second");
  // PROMPT9 matches no kind, so the whole stored text comes back as a kind 0 name.
  ASSERT_TRUE(editor.SelectField(0));  // a prompt number without a kind shows as a Normal name
  EXPECT_EQ(editor.View().kind, 0);
  EXPECT_EQ(editor.View().field_name, "<PROMPT9:Odd>");
  Type(0, "Customer");
  ASSERT_TRUE(editor.Add(""));
  // A template named by the profile stays as written, extension included; only a profile with an
  // empty template name takes the editor's choice.
  EXPECT_EQ(GetProductSettings()->user_fields_template, "Second.usr");
}

}  // namespace
