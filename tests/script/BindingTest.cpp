// Class binding: method tables, base classes, metatables, handles and the
// two argument getter sets.
#include "ScriptFixture.h"

#include "script/Binding.h"

namespace {

// Plain engine object with an int, a float and a bool field. Its defaults give a fresh object four
// legs, which the property test relies on after resetting engineDog.
struct Animal {
    int legs = 4;
    float weight = 1.5f;
    bool tame = true;
};
// Derived type used to check base-class lookups. Its handles reach Animal's methods and fields.
// Where both classes bind the same name, the first test expects Animal's entry to be found.
struct Dog : Animal {
    int barks = 0;
};
// Counts live instances, so the collector test can watch script-owned objects go away. The copy
// constructor counts too, so that any copy made while a value is pushed is balanced by its
// destructor.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    Counted(const Counted&) { ++alive; }
    ~Counted() { --alive; }
};

}  // namespace

// Gives each type its script class name. Dog is registered with Animal as its base, which
// ClassRecordsAreSortedAndNamed reads back through findClass.
PH_SCRIPT_CLASS(Animal, "TestAnimal")
PH_SCRIPT_CLASS_DERIVED(Dog, "TestDog", Animal)
PH_SCRIPT_CLASS(Counted, "TestCounted")

namespace {

int animalName(Animal&) {
    script::pushString("animal");
    return 1;
}
int animalOnly(Animal&) {
    script::pushString("base only");
    return 1;
}
int dogName(Dog&) {
    script::pushString("dog");
    return 1;
}
// Stack index 1 holds self, so the script's first argument is at index 2. The running total is
// pushed, so bark(2) on a counter at zero returns 2.
int dogBark(Dog& d) {
    d.barks += script::argInt(2);
    script::pushNumber(d.barks);
    return 1;
}
// Computed property with no storage of its own: reading gives legs * 2.
void getDouble(Animal& a) { script::pushNumber(a.legs * 2); }
// The assigned value is read from the top of the stack and halved with integer division. Assigning
// 10 sets legs to 5, and assigning 7 would set it to 3.
void setDouble(Animal& a) { a.legs = script::argInt(-1) / 2; }

// Methods, plain fields and a computed property share one name table. Its 'name' is what a Dog
// handle finds in the first test, even though dogClass binds 'name' too.
const script::Class<Animal> animalClass{
    script::method<&animalName>("name"),
    script::method<&animalOnly>("only"),
    script::field<&Animal::legs>("legs"),
    script::field<&Animal::weight>("weight"),
    script::field<&Animal::tame>("tame"),
    script::property<&getDouble, &setDouble>("doubleLegs"),
};
const script::Class<Dog> dogClass{
    script::method<&dogName>("name"),
    script::method<&dogBark>("bark"),
};
// TestCounted is the one class the metatable test expects to give two results from
// get_class_metatable. TestAnimal gives one.
const script::Class<Counted> countedClass{script::destructor<Counted>()};

// Shared by every test in this file, and written through the handles test_dog returns. Tests that
// depend on its field values reset it first.
Dog engineDog;

int getDog(lua_State*) {
    script::pushReference(&engineDog);
    return 1;
}
// Pushing a null reference must give the script nil, as HandlesAndNull checks.
int noDog(lua_State*) {
    script::pushReference<Dog>(nullptr);
    return 1;
}
// The instance handed to the script is counted by Counted::alive until the collector or shutdown
// destroys it.
int newCounted(lua_State*) {
    script::pushCopy(Counted{});
    return 1;
}
// Echoes its argument through the number getter, so a test can compare what the checked and
// unchecked getter sets make of the same input.
int takeNumber(lua_State*) {
    script::pushNumber(script::argNumber(1));
    return 1;
}
int takeBool(lua_State*) {
    script::pushBool(script::argBool(1));
    return 1;
}

// Registered as globals under these names for the scripts in the tests below.
const script::Functions testFunctions{
    {"test_dog", getDog},
    {"test_no_dog", noDog},
    {"test_counted", newCounted},
    {"test_number", takeNumber},
    {"test_bool", takeBool},
};
// One integer and one fractional constant, each read back as a global.
const script::Constants testConstants{{"TEST_CONSTANT", 26}, {"TEST_HALF", 0.5}};

using Binding = ScriptFixture;

// Dog binds its own 'name', yet the base entry is expected. The bark call writes through the
// handle into engineDog.
TEST_F(Binding, BaseClassEntriesWinOverTheDerivedOnes) {
    run("d = test_dog()");
    EXPECT_EQ(text("d:name()"), "animal");      // the base's 'name' is kept
    EXPECT_EQ(text("d:only()"), "base only");   // inherited
    EXPECT_EQ(number("d:bark(2)"), 2);          // own method
    EXPECT_EQ(engineDog.barks, 2);
}

// select('#', ...) counts the returned values. An unknown name or a missing argument returns
// nothing at all, not nil.
TEST_F(Binding, GetClassMetatableCounts) {
    EXPECT_EQ(number("select('#', get_class_metatable('TestCounted'))"), 2);
    EXPECT_EQ(number("select('#', get_class_metatable('TestAnimal'))"), 1);
    EXPECT_EQ(number("select('#', get_class_metatable('Nope'))"), 0);
    EXPECT_EQ(number("select('#', get_class_metatable())"), 0);
    EXPECT_TRUE(truth("getmetatable(test_counted()) == get_class_metatable('TestCounted')"));
    EXPECT_TRUE(truth("getmetatable(test_dog()) == get_class_metatable('TestDog')"));
}

// The reset matters because the first test left barks at 2 and earlier assignments may have
// changed legs.
TEST_F(Binding, PropertiesReadAndWriteTheEngineObject) {
    engineDog = Dog{};
    run("d = test_dog() d.legs = 3 d.weight = 2.25 d.tame = false d.doubleLegs = 10");
    // legs was set to 3 first, then 'doubleLegs = 10' overwrote it with 10 / 2 = 5.
    EXPECT_EQ(engineDog.legs, 5);
    EXPECT_EQ(engineDog.weight, 2.25f);
    EXPECT_FALSE(engineDog.tame);
    // A change made on the engine side shows through the existing handle: legs reads 7, and
    // doubleLegs reads 7 * 2 = 14.
    engineDog.legs = 7;
    EXPECT_EQ(number("d.legs"), 7);
    EXPECT_EQ(number("d.doubleLegs"), 14);
}

TEST_F(Binding, HandlesAndNull) {
    EXPECT_TRUE(truth("isNull(nil)"));
    EXPECT_TRUE(truth("isNull()"));
    EXPECT_FALSE(truth("isNull(test_dog())"));
    EXPECT_TRUE(truth("isNull(5)"));   // unchecked: not a userdata reads as none
    EXPECT_TRUE(truth("test_no_dog() == nil"));
    // Each push makes a new handle, so two handles to the same engine object compare unequal.
    EXPECT_FALSE(truth("test_dog() == test_dog()"));   // one handle per push
}

// Reading an unknown key gives nil, but calling it or assigning to it raises. Assigning to a
// method name ('name') is refused like an unknown key. Reading '__ce' yields a userdata.
TEST_F(Binding, UnknownMembers) {
    run("d = test_dog()");
    EXPECT_EQ(text("tostring(d.nothing)"), "nil");
    EXPECT_NE(errorOf("d:nothing()").find("attempt to call method 'nothing'"), std::string::npos);
    EXPECT_NE(errorOf("d.nothing = 1").find("not a property"), std::string::npos);
    EXPECT_NE(errorOf("d.name = 1").find("not a property"), std::string::npos);
    EXPECT_EQ(text("type(d.__ce)"), "userdata");
}

// Every case passes a self that is not a handle of the right class. The call must return nothing
// rather than act on it.
TEST_F(Binding, ForgedOrForeignSelfDoesNothing) {
    run("d = test_dog() v = Vec2(3, 4)");
    struct Case {
        const char* expr;
    } cases[] = {
        {"d.bark(5, 1)"},
        {"d.bark(nil, 1)"},
        {"d.bark(io.stdout, 1)"},
        {"d.bark(v, 1)"},                            // another class
        {"v.len(d)"},
        {"getmetatable(d).__index(5, 'legs')"},
        {"getmetatable(d).__index(io.stdout, 'legs')"},
        {"getmetatable(d).__index(v, 'legs')"},
        {"getmetatable(d).__index(5, 'bark')(5, 1)"},   // a method found for anything checks its self
    };
    // The extra parentheses cut the call down to one value, so a call that returns nothing reads
    // as nil.
    for (const Case& c : cases)
        EXPECT_EQ(text("tostring((" + std::string(c.expr) + "))"), "nil") << c.expr;
}

// The base method is reached by hand through the derived metatable's __index, and accepts a Dog
// handle as self.
TEST_F(Binding, DerivedHandlesWorkWithBaseMethods) {
    run("d = test_dog()");
    EXPECT_EQ(text("getmetatable(d).__index(d, 'only')(d)"), "base only");
}

// Each row gives the result without type checking and the error with it. A null error means the
// call is accepted in both modes.
TEST_F(Binding, CheckedAndUncheckedArguments) {
    struct Case {
        const char* call;
        const char* uncheckedResult;
        const char* checkedError;   // null: accepted
    } cases[] = {
        {"test_number({})", "0", "bad argument #1 to 'test_number' (number expected, got table)"},
        {"test_number('12')", "12", nullptr},
        {"test_number()", "0", "number expected, got no value"},
        {"test_bool(0)", "true", "boolean expected, got number"},
        {"test_bool(nil)", "false", nullptr},
        {"test_dog():bark({})", "0", "bad argument #1 to 'bark' (number expected, got table)"},
        {"isNull(5)", "true", "userdata expected, got number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text("tostring(" + std::string(c.call) + ")"), c.uncheckedResult) << c.call;
    // Type checking is switched on from the script, and stays on for the whole state until it is
    // switched off again below.
    run("enableScriptTypeCheck(true)");
    for (const Case& c : cases) {
        // 'local _ =' makes the expression a valid statement, so errorOf sees either the call's
        // error or "nil".
        std::string message = errorOf(std::string("local _ = ") + c.call);
        if (c.checkedError)
            EXPECT_NE(message.find(c.checkedError), std::string::npos) << c.call << ": " << message;
        else
            EXPECT_EQ(message, "nil") << c.call;
    }
    // Switched off again so the unchecked result returns. The check also confirms that the
    // erroring calls left the main state current.
    run("enableScriptTypeCheck(false)");
    EXPECT_EQ(number("test_number({})"), 0);
    EXPECT_EQ(script::currentState(), script::mainState());
}

TEST_F(Binding, ScriptOwnedInstancesAreDestroyedByTheCollector) {
    int before = Counted::alive;
    run("c1 = test_counted() c2 = test_counted()");
    EXPECT_EQ(Counted::alive, before + 2);
    // Only the handle dropped from c1 may be freed, so exactly one instance goes.
    run("c1 = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Counted::alive, before + 1);
    // Re-initialised, so the test ends with a live state as it began.
    script::shutdown();   // closing the state collects the rest
    EXPECT_EQ(Counted::alive, before);
    ASSERT_TRUE(script::init());
}

// import_class returns false both for a new name aliasing a known class and with no arguments.
TEST_F(Binding, ConstantsAndImportClass) {
    EXPECT_EQ(number("TEST_CONSTANT"), 26);
    EXPECT_EQ(number("TEST_HALF"), 0.5);
    EXPECT_FALSE(truth("import_class('Mine', 'TestAnimal')"));
    EXPECT_FALSE(truth("import_class()"));
}

// findClass gives one record per class, and the derived record's base points at the base's record.
TEST_F(Binding, ClassRecordsAreSortedAndNamed) {
    ASSERT_NE(script::findClass("TestDog"), nullptr);
    EXPECT_EQ(script::findClass("TestDog")->base, script::findClass("TestAnimal"));
    EXPECT_EQ(script::findClass("testdog"), nullptr);   // exact names only
}

}  // namespace
