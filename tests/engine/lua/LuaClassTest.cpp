// Exported classes: members and their errors, overload resolution and ambiguous
// registrations, inheritance, singletons, the member listing, engine-object lifetime,
// errors in both directions.

#include "LuaTestSupport.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::LogLevel;
using engine::LuaError;
using engine::LuaMemberKind;
using engine::LuaValue;
using engine::SceneObject;

// Exported base class. Area is virtual and size starts at 1, which the expected numbers in the
// tests below build on.
struct Shape {
    virtual ~Shape() = default;
    std::string label = "shape";
    virtual double Area() const { return 0; }
    int Grow(int by) { return size += by; }
    int size = 1;
};

// Overrides Area without exporting it again, so Lua reaches the override through Shape's area
// member.
struct Square : Shape {
    double side = 2;
    double Area() const override { return side * side; }
};

struct Registry {
    static Registry& Instance() {
        // One instance serves the whole process, so calls carries over from one test to the next
        // even though SetUp registers the classes afresh.
        static Registry r;
        return r;
    }
    int calls = 0;
    static inline int limit = 3;
};

// The two functions are exported under the single Lua name Describe, and their results tell which
// overload was picked.
std::string Describe(const Shape&) { return "shape"; }
std::string DescribeSquare(const Square&) { return "square"; }

class LuaClassTest : public luatest::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        // Shape has to be committed before Square, because a class whose base is not exported
        // fails to register. The two Describe entries share a name and form an overload set. Fail
        // throws a native exception with the given text, for the error tests further down.
        ASSERT_TRUE(vm().Class<Shape>("Shape")
                        .Constructor<>()
                        .Field("label", &Shape::label)
                        .ReadOnly("size", &Shape::size)
                        .ReadOnly("area", &Shape::Area)
                        .Method("Grow", &Shape::Grow)
                        .Method("Fail", [](Shape&, const std::string& why) -> int { throw std::runtime_error(why); })
                        .Static("Describe", &Describe)
                        .Static("Describe", &DescribeSquare)
                        .Commit());
        // Square exports just its constructor and side. Grow, label, size and area come from Shape
        // through Base.
        ASSERT_TRUE(vm().Class<Square>("Square")
                        .Base<Shape>()
                        .Constructor<>()
                        .Property(
                            "side", [](const Square& s) { return s.side; }, [](Square& s, double v) { s.side = v; })
                        .Commit());
        // Without a Constructor, scripts get the object through Registry.Instance. StaticField
        // takes the variable's address, so a write from Lua changes the C++ variable itself.
        ASSERT_TRUE(vm().Class<Registry>("Registry")
                        .Singleton(&Registry::Instance)
                        .Method("Touch", [](Registry& r) { return ++r.calls; })
                        .StaticField("limit", &Registry::limit)
                        .StaticReadOnly("version", [] { return std::string("1.0"); })
                        .Commit());
    }
};

TEST_F(LuaClassTest, FieldsPropertiesAndMethods) {
    EXPECT_EQ(Run("local s = Shape.new(); s.label = 'box'; return s.label").AsString(), "box");
    // Size starts at 1, so Grow(2) makes it 3 and Grow(3) returns 6.
    EXPECT_EQ(Run("local s = Shape.new(); s:Grow(2); return s:Grow(3)").AsInteger(), 6);
    EXPECT_EQ(Run("local q = Square.new(); q.side = 3; return q.area").AsNumber(), 9.0);  // virtual through the base
    // Grow is inherited and changes the Shape part of the Square: 1 + 4 = 5, joined with the
    // default label.
    EXPECT_EQ(Run("local q = Square.new(); q:Grow(4); return q.size .. q.label").AsString(), "5shape");
    // Looking up a method gives the same function value each time, from an object or from the
    // class table, so a script can keep it in a local.
    EXPECT_TRUE(Run("local s = Shape.new(); return s.Grow == s.Grow and s.Grow == Shape.Grow").AsBool());
    EXPECT_EQ(Run("local s = Shape.new(); return Shape.Grow(s, 7)").AsInteger(), 8);
}

TEST_F(LuaClassTest, MemberErrorsNameClassAndMember) {
    struct Case {
        const char* chunk;
        const char* message;
    };
    // An unknown member is reported with the class it was looked up on, so Square.new().nothing
    // names Square. A known member is reported with the class that declares it, so Square.Grow
    // with a wrong self names Shape.Grow. Reading an instance member from the class, or a static
    // one from an object, has its own message. Conversion errors give the expected type and the
    // Lua type received.
    const Case cases[] = {
        {"return Shape.new().colour", "Shape has no member 'colour'"},
        {"Shape.new().colour = 1", "Shape has no member 'colour'"},
        {"Shape.new().size = 3", "Shape.size is read-only"},
        {"Shape.new().Grow = 3", "Shape.Grow is read-only"},
        {"return Square.new().nothing", "Square has no member 'nothing'"},
        {"return Shape.nothing", "Shape has no member 'nothing'"},
        {"return Shape.label", "Shape.label is an instance member"},
        {"Registry.version = '2'", "Registry.version is read-only"},
        {"return Registry.Instance.limit", "Registry.limit is a static member"},
        {"return Shape.new()[1]", "Shape has no member 1"},
        {"Shape.new().label = {}", "bad value for 'Shape.label' (string expected, got table)"},
        {"Square.new().side = 'x'", "bad value for 'Square.side' (number expected, got string)"},
        {"Shape.Grow(5)", "bad self to 'Shape.Grow' (Shape expected, got number)"},
        {"Shape.new().Grow()", "bad self to 'Shape.Grow' (Shape expected, got no value)"},
        {"Shape.new():Grow('x')", "bad argument #1 to 'Shape.Grow' (integer expected, got string)"},
        {"Square.Grow(Vector3.new(), 1)", "bad self to 'Shape.Grow' (Shape expected, got Vector3)"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.chunk);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.chunk << " -> " << message;
        // Bridge errors carry the position of the Lua code.
        EXPECT_EQ(message.rfind("[string \"", 0), 0u) << message;
    }
}

TEST_F(LuaClassTest, SingletonsAndStatics) {
    EXPECT_TRUE(Run("return rawequal(Registry.Instance, Registry.Instance)").AsBool());
    // The result is compared with the counter itself and not with 2, because the instance may have
    // been touched before.
    EXPECT_EQ(Run("Registry.Instance:Touch(); return Registry.Instance:Touch()").AsInteger(),
              Registry::Instance().calls);
    Run("Registry.limit = 10");
    EXPECT_EQ(Registry::limit, 10);
    EXPECT_EQ(Run("return Registry.version").AsString(), "1.0");
    // Scripts get the class name as a string in place of the metatable, for the class table and
    // for its objects alike. Lua's setmetatable accepts only a table as its first argument, so it
    // refuses an object.
    EXPECT_EQ(Run("return getmetatable(Registry)").AsString(), "Registry");
    EXPECT_EQ(Run("return getmetatable(Shape.new())").AsString(), "Shape");
    EXPECT_NE(ErrorOf("setmetatable(Shape.new(), {})").find("table expected"), std::string::npos);
}

TEST_F(LuaClassTest, OverloadsResolveByCountThenType) {
    struct Pick {};
    // Five overloads take one argument and differ by type, one takes two and one takes three.
    // Shape* and Square* both fit a Square, so that choice depends on how close the class is.
    ASSERT_TRUE(vm().Class<Pick>("Pick")
                    .Static("F", [](int) { return std::string("int"); })
                    .Static("F", [](double) { return std::string("double"); })
                    .Static("F", [](const std::string&) { return std::string("string"); })
                    .Static("F", [](Shape*) { return std::string("Shape"); })
                    .Static("F", [](Square*) { return std::string("Square"); })
                    .Static("F", [](int, int) { return std::string("int,int"); })
                    .Static("F", [](bool, const std::string&, int) { return std::string("bool,string,int"); })
                    .Commit());
    struct Case {
        const char* args;
        const char* chosen;
    };
    // Lua's own number subtype decides between int and double: 2.0 is a float in Lua and picks
    // double although it is whole. In "1, 2, nil" the trailing nil does not rule out the overload
    // with two parameters. A number is accepted for a string when the count leaves no better
    // candidate, as in "true, 5, 3".
    const Case cases[] = {
        {"1", "int"},
        {"1.5", "double"},
        {"2.0", "double"},
        {"'s'", "string"},
        {"Shape.new()", "Shape"},
        {"Square.new()", "Square"},
        {"nil", "Shape"},  // nil fits any reference; the first registered wins a tie
        {"1, 2", "int,int"},
        {"1, 2, nil", "int,int"},
        {"true, 's', 3", "bool,string,int"},
        {"true, 5, 3", "bool,string,int"},  // a number for a string
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(std::string("return Pick.F(") + c.args + ")").AsString(), c.chosen) << c.args;
    }
    // None of the one-argument overloads takes a boolean, and the message lists the Lua types that
    // were passed. With four arguments no overload has a fitting count.
    EXPECT_NE(ErrorOf("Pick.F(true)").find("no overload of 'Pick.F' takes (boolean)"), std::string::npos)
        << ErrorOf("Pick.F(true)");
    EXPECT_NE(ErrorOf("Pick.F(1, 2, 3, 4)").find("no overload of 'Pick.F'"), std::string::npos);
    // By class, the closest wins.
    EXPECT_EQ(Run("return Shape.Describe(Square.new()) .. Shape.Describe(Shape.new())").AsString(), "squareshape");
}

TEST_F(LuaClassTest, OverloadsThatCannotBeToldApartFailRegistration) {
    struct Twin {};
    struct Case {
        const char* what;
        // Registration is wrapped in a function so that it runs inside the loop, after the log is
        // cleared, and the message found belongs to that case.
        std::function<bool()> commit;
    };
    const Case cases[] = {
        {"int and int64",
         [&] {
             return vm().Class<Twin>("Twin1")
                 .Static("F", [](int) {})
                 .Static("F", [](std::int64_t) {})
                 .Commit();
         }},
        {"float and double",
         [&] { return vm().Class<Twin>("Twin2").Static("F", [](float) {}).Static("F", [](double) {}).Commit(); }},
        {"string and string_view",
         [&] {
             // The pair clashes because both positions do: string and string_view both take a Lua
             // string, and Shape* and Shape& both take a Shape.
             return vm().Class<Twin>("Twin3")
                 .Static("F", [](const std::string&, Shape*) {})
                 .Static("F", [](std::string_view, Shape&) {})
                 .Commit();
         }},
        {"an enum and an int",
         [&] {
             // An enumeration is passed as an integer in Lua, so it cannot be told from an int.
             return vm().Class<Twin>("Twin4").Static("F", [](LogLevel) {}).Static("F", [](int) {}).Commit();
         }},
        {"an overload added later",
         [&] {
             // Naming the same type and name again opens the existing class, so the long added by
             // the second commit is checked against the int from the first.
             vm().Class<Twin>("Twin5").Static("G", [](int) {}).Commit();
             return vm().Class<Twin>("Twin5").Static("G", [](long) {}).Commit();
         }},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(c.commit()) << c.what;
        EXPECT_TRUE(log.Contains("cannot be told apart", LogLevel::Error)) << c.what;
    }
    // Told apart by count, by type, by class.
    struct Fine {};
    // F(int) and F(double) differ by Lua's number subtype, F(int, int) by count, and Shape* and
    // Square* by class, so one name can carry all five.
    EXPECT_TRUE(vm().Class<Fine>("Fine")
                    .Static("F", [](int) {})
                    .Static("F", [](int, int) {})
                    .Static("F", [](double) {})
                    .Static("F", [](Shape*) {})
                    .Static("F", [](Square*) {})
                    .Commit());
}

TEST_F(LuaClassTest, RegistrationErrors) {
    struct Hidden {};
    struct Orphan : Hidden {};
    // Hidden was not exported, so there is no class to inherit from and the commit fails.
    EXPECT_FALSE(vm().Class<Orphan>("Orphan").Base<Hidden>().Method("X", [](Orphan&) {}).Commit());
    EXPECT_TRUE(log.Contains("its base class is not exported", LogLevel::Error));
    struct Other {};
    log.Clear();
    // A method and a read-only field share one namespace, so X clashes although the kinds differ.
    // The whole class is then dropped, not just the second member.
    EXPECT_FALSE(
        vm().Class<Other>("Dup").Method("X", [](Other&) {}).ReadOnly("X", [](const Other&) { return 1; }).Commit());
    EXPECT_TRUE(log.Contains("'Dup.X' is declared twice", LogLevel::Error));
    EXPECT_FALSE(vm().HasClass("Dup"));
    // A failed commit leaves no global behind, so scripts see nil.
    EXPECT_TRUE(Run("return Dup == nil and Orphan == nil").AsBool());
    log.Clear();
    // The name already belongs to the C++ type Shape. The refusal must leave that class as it was,
    // which the last line checks by creating a Shape and reading its label.
    EXPECT_FALSE(vm().Class<Other>("Shape").Commit());
    EXPECT_TRUE(log.Contains("another class is exported under that name", LogLevel::Error));
    EXPECT_EQ(Run("return Shape.new().label").AsString(), "shape");
}

TEST_F(LuaClassTest, MemberListing) {
    struct Listed : Shape {
        int a = 0;
        int b = 0;
        engine::Event<int> changed;
    };
    // Static storage keeps the addresses given to the registration valid after this test body
    // ends.
    static engine::Event<> staticEvent;
    static int counter = 0;
    ASSERT_TRUE(vm().Class<Listed>("Listed")
                    .Base<Shape>()
                    .Constructor<>()
                    .Field("a", &Listed::a)
                    .ReadOnly("b", &Listed::b)
                    .Method("Do", [](Listed&) {})
                    .Static("Make", [] { return 1; })
                    .StaticField("counter", &counter)
                    .StaticReadOnly("Instance", [] { return 1; })
                    .Event("changed", &Listed::changed)
                    .StaticEvent("everywhere", &staticEvent)
                    .Commit());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Do", "I"}, {"Instance", "S F R"}, {"Make", "S"}, {"a", "F"}, {"b", "F R"}, {"changed", "E"},
        {"counter", "S F"}, {"everywhere", "S E"}, {"new", "C"},
    };
    std::vector<std::pair<std::string, std::string>> own;
    // Without the second argument the listing holds the members of Listed alone; passing true adds
    // the inherited ones.
    for (const engine::LuaMemberInfo& m : vm().Members("Listed")) {
        own.emplace_back(m.name, std::string(engine::LuaMemberKindCode(m.kind)));
    }
    EXPECT_EQ(own, expected);
    std::vector<std::string> inherited;
    for (const engine::LuaMemberInfo& m : vm().Members("Listed", true)) {
        // With inherited members included, declaringClass tells where each one comes from.
        if (m.declaringClass == "Shape") inherited.push_back(m.name);
    }
    // Shape's `new` is hidden by Listed's.
    EXPECT_EQ(inherited, (std::vector<std::string>{"Describe", "Fail", "Grow", "area", "label", "size"}));
    EXPECT_TRUE(vm().Members("NoSuchClass").empty());
}

TEST_F(LuaClassTest, DestroyedEngineObjectsReadAsDestroyed) {
    ASSERT_TRUE(vm().Class<SceneObject>("SceneObject")
                    .Property("name", &SceneObject::Name, &SceneObject::SetName)
                    .ReadOnly("activeSelf", &SceneObject::ActiveSelf)
                    .Method("SetActive", &SceneObject::SetActive)
                    .Static("Find", [](const std::string& n) { return SceneObject::FindByName(n); })
                    .Commit());
    // The engine owns the object, and Lua receives a plain pointer that does not keep it alive.
    SceneObject* o = SceneObject::Create("Enemy");
    vm().Global().Set("enemy", o);
    Run("enemy.name = 'Boss'; enemy:SetActive(false)");
    EXPECT_EQ(o->Name(), "Boss");
    EXPECT_FALSE(o->ActiveSelf());
    // The method is saved in keep while the object is alive, so that it can be called later on the
    // destroyed object without a member lookup.
    Run("enemy:SetActive(true); keep = enemy.SetActive");
    // Find returns the same native object, and the two Lua values for it must compare equal.
    EXPECT_TRUE(Run("return SceneObject.Find('Boss') == enemy").AsBool());
    EXPECT_TRUE(vm().IsLiveObject(vm().Global().Get("enemy")));
    // From here on the test reaches the object only through Lua. The global still holds its value,
    // but IsLiveObject turns false, as it is for nil and for a number.
    engine::Object::DestroyImmediate(o);
    EXPECT_FALSE(vm().IsLiveObject(vm().Global().Get("enemy")));
    EXPECT_FALSE(vm().IsLiveObject(LuaValue()));
    EXPECT_FALSE(vm().IsLiveObject(LuaValue(3)));
    struct Case {
        const char* chunk;
        const char* message;
    };
    // Reading, writing, calling a method and calling the saved function are each stopped with an
    // error, so a script cannot get at a dead object by any of these ways.
    const Case cases[] = {
        {"return enemy.name", "destroyed object SceneObject"},
        {"enemy.name = 'x'", "destroyed object SceneObject"},
        {"enemy:SetActive(true)", "destroyed object SceneObject"},
        {"keep(enemy, true)", "destroyed object SceneObject"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(ErrorOf(c.chunk).find(c.message), std::string::npos) << c.chunk << " -> " << ErrorOf(c.chunk);
    }
    // Unlike member access, tostring does not raise an error on a destroyed object, so scripts can
    // still print it.
    EXPECT_EQ(Run("return tostring(enemy)").AsString(), "SceneObject: destroyed");
    EXPECT_TRUE(Run("return SceneObject.Find('Boss') == nil").AsBool());
    // Lua still holds the userdata; collecting it later is harmless.
    Run("enemy = nil; keep = nil");
    vm().FullGC();
}

TEST_F(LuaClassTest, SingleSlotCallbacksAreFields) {
    // A std::function member holds one callback, so it is exported as an ordinary field that
    // scripts assign, not as an event with several listeners.
    struct Sdk {
        std::function<void(const std::string&)> listener;
    };
    ASSERT_TRUE(vm().Class<Sdk>("Sdk").Field("listener", &Sdk::listener).Commit());
    // The test shares ownership with Lua, so it can call the listener directly and see what the
    // script assigned.
    auto sdk = std::make_shared<Sdk>();
    vm().Global().Set("sdk", sdk);
    Run("got = ''; f = function(s) got = got .. s end; sdk.listener = f");
    // Calling an empty std::function throws, so the assignment is checked first.
    ASSERT_TRUE(sdk->listener);
    sdk->listener("a");
    Run("sdk.listener = function(s) got = got .. s:upper() end");  // assigning replaces
    sdk->listener("b");
    // The first listener added "a" and its replacement added "B". Had both still been attached,
    // the text would be "abB".
    EXPECT_EQ(Run("return got").AsString(), "aB");
    EXPECT_FALSE(Run("return rawequal(sdk.listener, f)").AsBool());
    Run("sdk.listener = f");
    // Reading the field gives back the very Lua function that was assigned, not a new wrapper
    // around it, so scripts can compare it.
    EXPECT_TRUE(Run("return rawequal(sdk.listener, f)").AsBool());
    Run("sdk.listener = nil");  // nil clears
    EXPECT_FALSE(sdk->listener);
    EXPECT_TRUE(Run("return sdk.listener == nil").AsBool());
}

TEST_F(LuaClassTest, WeaklyHeldObjectsReadAsGoneOnceReleased) {
    auto shape = std::make_shared<Shape>();
    // Lua gets a weak pointer, which does not keep the shape alive.
    vm().Global().Set("weak", std::weak_ptr<Shape>(shape));
    EXPECT_EQ(Run("return weak.label").AsString(), "shape");
    // The local pointer was the last owner, so reset destroys the shape and the next access fails
    // as it does for a destroyed engine object.
    shape.reset();
    EXPECT_NE(ErrorOf("return weak.label").find("destroyed object Shape"), std::string::npos);
}

TEST_F(LuaClassTest, NativeExceptionsBecomeLuaErrorsWithTheSameMessage) {
    // The message arrives in pcall exactly as it was thrown, without the source position that the
    // bridge puts before its own errors.
    EXPECT_EQ(Run("local ok, e = pcall(function() Shape.new():Fail('native boom') end); return e").AsString(),
              "native boom");
    try {
        // The leading = makes Lua use the rest as the chunk name unchanged. Fail is called on the
        // second line, so the traceback has to contain caller:2:.
        vm().DoString("local s = Shape.new()\ns:Fail('from native')", "=caller");
        // Reached only when DoString does not throw, which would otherwise let the test pass
        // without checking anything.
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.Message(), "from native");
        EXPECT_NE(e.Traceback().find("caller:2:"), std::string::npos) << e.Traceback();
    }
}

TEST_F(LuaClassTest, NestedLuaErrorsReachTheOuterScript) {
    struct Host {};
    ASSERT_TRUE(vm().Class<Host>("Host")
                    .Static("Run", [](const std::function<void()>& f) { f(); })
                    .Static("Guarded",
                            [](const std::function<void()>& f) {
                                try {
                                    f();
                                } catch (const LuaError& e) {
                                    return "caught: " + e.Message();
                                }
                                // Both returns have to give std::string, because a lambda without
                                // a declared return type allows just one.
                                return std::string("ok");
                            })
                    .Commit());
    // Lua -> native -> Lua -> error: the outer script gets the inner message.
    EXPECT_EQ(Run("local ok, e = pcall(Host.Run, function() error('inner', 0) end); return e").AsString(), "inner");
    EXPECT_EQ(Run("return Host.Guarded(function() error('handled', 0) end)").AsString(), "caught: handled");
    // The error crosses two native calls here: Run passes it on to the Lua function around it, and
    // Guarded catches it one level further out with the message unchanged.
    EXPECT_EQ(Run("return Host.Guarded(function() Host.Run(function() error('deeper', 0) end) end)").AsString(),
              "caught: deeper");
}

}  // namespace
