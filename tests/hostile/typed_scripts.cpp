#include "tests/hostile/typed_scripts.h"

#include <string>
#include <vector>

namespace talmic::test {
namespace {

struct Type {
  const char* name;
  char letter;             // of the places that hold it: v_, r.f_, k_(0)
  bool bField = true;      // records have no Currency or Byte fields
  bool bParameter = true;  // a parameter's String has no fixed length
  char dynamic = 0;        // of an array of the type that ReDim changes under way
};

const Type kTypes[] = {{"Integer", 'i'},
                       {"Long", 'l'},
                       {"Single", 's'},
                       {"Double", 'd'},
                       {"Currency", 'c', false},
                       {"Date", 't'},
                       {"Boolean", 'o'},
                       {"Byte", 'y', false},
                       {"Variant", 'v', true, true, 'e'},
                       {"String", 'x', true, true, 'g'},
                       {"String * 3", 'z', true, false}};

// Values of the simple types and texts, and some that some types cannot hold. Currencies and
// Bytes come from places of their types. Rnd's numbers tell whether both ways move its generator
// alike.
const char* const kValues[] = {
    "0",        "7",        "-3",         "255",       "256",      "32767",
    "-32768",   "40000",    "2147483647", "2.5",       "-0.5",     "12.5",
    "1E+300",   "3.5E+38",  "CSng(1.5)",  "CDbl(0.1)", "CInt(9)",  "CLng(-70000)",
    "True",     "False",    "Empty",      "Null",      "CVar(7)",  "#1/2/2003#",
    "CDate(2)", "\"12\"",   "\"abc\"",    "\"\"",      "CBool(5)", "#12/31/9999#",
    "\"ABC\"",  "\"abcd\"", "\"b\"",      "Rnd",       "Rnd(0)",   "Rnd(-2)",
    "\" -7 \"", "\"&H10\""};

// Texts that the conversions read: plain numbers, near and far from the limits of the types and
// of the digits that a Double holds, and texts that are numbers of other forms, or none.
const char* const kPlainTexts[] = {"\"12\"",
                                   "\" -7 \"",
                                   "\"+32767\"",
                                   "\"-32769\"",
                                   "\"007\"",
                                   "\"-0\"",
                                   "\"9\t\"",
                                   "\"1.5\"",
                                   "\"-2.5\"",
                                   "\".5\"",
                                   "\"5.\"",
                                   "\"0.1\"",
                                   "\"-0.00\"",
                                   "\"2147483647.5\"",
                                   "\"-2147483648\"",
                                   "\"123456789.012345\"",
                                   "\"1234567890.123456\""};
const char* const kOtherTexts[] = {"\"1E3\"", "\"&H10\"", "\"&O17\"", "\"- 5\"", "\"5-\"",
                                   "\"\"",    "\" \"",    "\"+\"",    "\".\"",   "\"1..5\"",
                                   "\"3 4\"", "\"1,5\"",  "\"$5\""};

const char* const kOperators[] = {"+", "-", "*",  "/", "Mod", "And", "Or",
                                  "=", "<", "<>", ">", "&",   "+",   "*"};

const char* const kComparisons[] = {"=", "<", "<>", ">", "<=", ">="};

// The built-ins of one number that the fast loop calls where they are assigned.
const char* const kNumberBuiltins[] = {"Abs",  "Int",  "Fix",  "Sgn", "Sqr",   "Sin",
                                       "Cos",  "Tan",  "Atn",  "Exp", "Log",   "CInt",
                                       "CLng", "CDbl", "CSng", "Val", "CBool", "CDate"};

const char* const kParameters[] = {"q", "qt", "qc"};

class Writer {
 public:
  explicit Writer(Dice& dice) : m_dice(dice) {}

  std::string Script() {
    const bool local = m_dice.OneIn(2);
    const bool carriesOn = !m_dice.OneIn(8);
    const Type& parameter = Parameter();
    const Type& copied = Parameter();  // of the parameters passed by value

    Line("Type Rec");
    for (const Type& type : kTypes) {
      if (type.bField) Line("  f" + Letter(type) + " As " + type.name);
    }
    Line("End Type");
    Line("Dim r As Rec, p(3) As Rec, n As Long, j As Long, m As Long");
    if (!local) Declarations();

    Echo(copied);
    m_inWork = true;
    m_onlyRecords = local;
    Work(parameter, copied, carriesOn);
    m_inWork = false;
    m_onlyRecords = false;
    Main(parameter, local, carriesOn);
    Line("Main");
    return m_text;
  }

 private:
  static std::string Letter(const Type& type) { return std::string(1, type.letter); }

  // A type that a parameter may have.
  const Type& Parameter() {
    const Type* type = &m_dice.Pick(kTypes);
    while (!type->bParameter) type = &m_dice.Pick(kTypes);
    return *type;
  }

  void Line(const std::string& line) { m_text += line + '\n'; }

  void Declarations() {
    std::string variables = "Dim vw";
    std::string arrays = "Dim kw(3)";
    std::string growing = "Dim gw()";
    for (const Type& type : kTypes) {
      variables += ", v" + Letter(type) + " As " + type.name;
      arrays += ", k" + Letter(type) + "(3) As " + type.name;
      growing += ", g" + Letter(type) + "() As " + type.name;
      if (type.dynamic) arrays += ", k" + std::string(1, type.dynamic) + "() As " + type.name;
    }
    Line(variables);
    Line(arrays);
    Line(growing);
    for (const Type& type : kTypes) Line("ReDim g" + Letter(type) + "(0)");
  }

  // A function whose value is its parameter's, which an operand may go through.
  void Echo(const Type& copied) {
    Line(std::string("Function Echo(ByVal e As ") + copied.name + ") As " + copied.name);
    Line("  Echo = e");
    Line("End Function");
  }

  // Changes the size of a dynamic array, which may take away an element that a place names.
  void Resize(const std::string& indent) {
    std::vector<std::string> arrays;
    for (const Type& type : kTypes) {
      if (type.dynamic) arrays.push_back("k" + std::string(1, type.dynamic));
    }
    const std::string array = m_dice.Pick(arrays);
    Line(indent + "ReDim Preserve " + array + "(" + (m_inWork ? "2 + m" : "3 - j Mod 2") + ")");
    Show(indent, "UBound(" + array + ")");
  }

  void Work(const Type& parameter, const Type& copied, bool carriesOn) {
    Line(std::string("Sub Work(q, qt As ") + parameter.name + ", ByVal qc As " + copied.name + ")");
    if (carriesOn) Line("  On Error Resume Next");
    Line("  For m = 0 To 1");
    for (size_t count = 2 + m_dice.Below(6); count > 0; --count) Statement("    ");
    Line("  Next");
    Line("End Sub");
  }

  void Main(const Type& parameter, bool local, bool carriesOn) {
    Line("Sub Main");
    if (local) Declarations();
    for (const Type& type : kTypes) {
      if (type.dynamic) Line(std::string("  ReDim k") + type.dynamic + "(3)");
    }
    if (carriesOn) Line("  On Error Resume Next");
    for (const Type& type : kTypes) {
      Assign("  ", "v" + Letter(type), Value());
      if (type.bField) Assign("  ", "r.f" + Letter(type), Value());
    }
    Line("  For j = 0 To 3");
    for (size_t count = 4 + m_dice.Below(10); count > 0; --count) {
      if (!m_dice.OneIn(4)) {
        Statement("    ");
        continue;
      }
      const std::string first = Place();
      const std::string second = PlaceOf(parameter);
      Line("    Work " + first + ", " + second + ", " + Operand());
      Show("    ", first);
      Show("    ", second);
    }
    Line("  Next");
    Line("End Sub");
  }

  std::string Index() {
    switch (m_dice.Below(4)) {
      case 0:
        return "1";
      case 1:
        return m_inWork ? "(m + j) Mod 4" : "3 - j";
      default:
        return m_inWork ? "m" : "j";
    }
  }

  // Where a value of the type is kept.
  std::string PlaceOf(const Type& type) {
    const std::string letter = Letter(type);
    std::vector<std::string> places;
    if (!m_onlyRecords) places = {"v" + letter, "k" + letter + "(" + Index() + ")"};
    if (!m_onlyRecords && type.dynamic) {
      places.push_back("k" + std::string(1, type.dynamic) + "(" + Index() + ")");
    }
    if (type.bField) {
      places.push_back("r.f" + letter);
      places.push_back("p(" + Index() + ").f" + letter);
    }
    return places.empty() ? "q" : m_dice.Pick(places);
  }

  std::string Place() {
    if (m_inWork && m_dice.OneIn(3)) return m_dice.Pick(kParameters);
    if (!m_onlyRecords && m_dice.OneIn(10)) return "vw";
    return PlaceOf(m_dice.Pick(kTypes));
  }

  std::string Value() { return m_dice.Pick(kValues); }

  std::string Operand() {
    if (m_dice.OneIn(8)) return "Echo(" + (m_dice.OneIn(2) ? Place() : Value()) + ")";
    return m_dice.OneIn(2) ? Place() : Value();
  }

  // Often a text, which a conversion must read as the general path does.
  std::string NumberOperand(const std::string& first) {
    if (!m_dice.OneIn(3)) return first;
    return m_dice.OneIn(2) ? m_dice.Pick(kPlainTexts) : m_dice.Pick(kOtherTexts);
  }

  // Often of the place itself, as in x = x + 1, which the fast loop takes in one step.
  std::string Expression(const std::string& target) {
    const std::string first = m_dice.OneIn(3) ? target : Operand();
    switch (m_dice.Below(9)) {
      case 0:
      case 1:
        return first;
      case 2:
        return (m_dice.OneIn(2) ? "-(" : "Not (") + first + ")";
      case 3:
        if (!m_onlyRecords && m_dice.OneIn(3)) {
          return std::string(m_dice.OneIn(2) ? "UBound" : "LBound") + "(g" +
                 Letter(m_dice.Pick(kTypes)) + ")";
        }
        return std::string(m_dice.Pick(kNumberBuiltins)) + "(" + NumberOperand(first) + ")";
      default: {
        // Often of three, as in x * y + z, whose first two the fast loop takes in with the third.
        std::string expression = first + " " + m_dice.Pick(kOperators) + " " + Operand();
        if (m_dice.OneIn(3))
          expression += " " + std::string(m_dice.Pick(kOperators)) + " " + Operand();
        return expression;
      }
    }
  }

  // An array that grows by one element, which then takes a value.
  void Append(const std::string& indent) {
    const std::string array = "g" + Letter(m_dice.Pick(kTypes));
    Line(indent + "ReDim Preserve " + array + "(UBound(" + array + ") + 1)");
    Assign(indent, array + "(UBound(" + array + "))", Expression(array + "(0)"));
  }

  // Prints what a place holds after each assignment, and the error that it raised, if any.
  void Show(const std::string& indent, const std::string& place) {
    const std::string label = "\"" + std::to_string(m_shown++) + ":\"";
    Line(indent + "Print " + label + "; " + place + "; VarType(" + place +
         "); Err.Number: Err.Clear");
  }

  void Assign(const std::string& indent, const std::string& target, const std::string& value) {
    Line(indent + target + " = " + value);
    Show(indent, target);
  }

  // An element of an array that holds texts, or a Variant one, which may hold anything.
  std::string TextElement() {
    static const char* const kTextArrays[] = {"kx", "kg", "kz", "kv", "ke", "kw"};
    return std::string(m_dice.Pick(kTextArrays)) + "(" + Index() + ")";
  }

  // Often of an element of texts, which a comparison reads where it lies.
  std::string Comparison() {
    std::string first = Operand();
    std::string second = Operand();
    if (!m_onlyRecords && m_dice.OneIn(2)) {
      first = TextElement();
      if (m_dice.OneIn(2)) std::swap(first, second);
    }
    return first + " " + m_dice.Pick(kComparisons) + " " + second;
  }

  // A value of a Case list: often a text, as the tests of a Select Case on texts are run one
  // after another within one step.
  std::string CaseItem() {
    static const char* const kTexts[] = {"\"abc\"", "\"ABC\"", "\"\"", "\"b\"", "\"12\"", "r.fx"};
    const auto value = [&] { return m_dice.OneIn(2) ? m_dice.Pick(kTexts) : Operand(); };
    const std::string item = value();
    if (!m_dice.OneIn(4)) return item;
    return m_dice.OneIn(2) ? item + " To " + value()
                           : std::string("Is ") + m_dice.Pick(kComparisons) + " " + item;
  }

  void Statement(const std::string& indent) {
    switch (m_dice.Below(14)) {
      case 0: {
        // A Not, an And or an Or that the If tests is taken in by the jump.
        std::string test = Comparison();
        switch (m_dice.Below(5)) {
          case 0:
            test = "Not (" + Operand() + ")";
            break;
          case 1:
            test = "Not (" + test + ")";
            break;
          case 2:
            test = Operand() + (m_dice.OneIn(2) ? " And " : " Or ") + Operand();
            if (m_dice.OneIn(2)) test = "Not (" + test + ")";
            break;
        }
        Line(indent + "If " + test + " Then n = n + 1");
        return Show(indent, "n");
      }
      case 1: {
        const std::string logic = m_dice.OneIn(2) ? " And " : " Or ";
        Line(indent + "If " + Comparison() + logic + Comparison() + " Then n = n + 1");
        return Show(indent, "n");
      }
      case 2:
        return Select(indent);
      case 3:
        if (!m_onlyRecords) return Resize(indent);
        [[fallthrough]];
      case 4:
        if (!m_onlyRecords) return Loop(indent);
        [[fallthrough]];
      case 5:
        if (!m_onlyRecords && m_dice.OneIn(2)) return Append(indent);
        [[fallthrough]];
      case 6:
        return Convert(indent);
      default: {
        const std::string target = Place();
        return Assign(indent, target, Expression(target));
      }
    }
  }

  // A built-in of one number, often a conversion, of what any place holds.
  void Convert(const std::string& indent) {
    const std::string argument = NumberOperand(Place());
    Assign(indent, Place(), std::string(m_dice.Pick(kNumberBuiltins)) + "(" + argument + ")");
  }

  // Its selector is often an element, whose value the Cases compare where it lies.
  void Select(const std::string& indent) {
    const bool ofElement = !m_onlyRecords && m_dice.OneIn(2);
    Line(indent + "Select Case " + (ofElement ? TextElement() : Operand()));
    std::string list = CaseItem();
    for (size_t count = m_dice.Below(3); count > 0; --count) list += ", " + CaseItem();
    Line(indent + "  Case " + list);
    Line(indent + "    n = n + 1");
    Line(indent + "  Case Is " + m_dice.Pick(kComparisons) + " " + Operand());
    Line(indent + "    n = n + 2");
    Line(indent + "  Case Else");
    Line(indent + "    n = n + 4");
    Line(indent + "End Select");
    Show(indent, "n");
  }

  // A For loop on a counter of any type, which ends after a few rounds whatever its bounds.
  void Loop(const std::string& indent) {
    const std::string counter = "v" + Letter(m_dice.Pick(kTypes));
    std::string head = indent + "For " + counter + " = " + Operand() + " To " + Operand();
    if (m_dice.OneIn(2)) head += " Step " + Operand();
    Line(head);
    Line(indent + "  n = n + 1: If n Mod 4 = 0 Then Exit For");
    Statement(indent + "  ");
    Line(indent + "Next");
    Show(indent, counter);
  }

  Dice& m_dice;
  std::string m_text;
  bool m_inWork = false;
  bool m_onlyRecords = false;  // in Work, where the variables and arrays are those of Main
  int m_shown = 0;
};

}  // namespace

std::string MakeTypedScript(Dice& dice) { return Writer(dice).Script(); }

}  // namespace talmic::test
