// SPDX-License-Identifier: MIT

#include "main_form/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <string>
#include <type_traits>

#include "calc/startup_texts.h"
#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/extended.h"
#include "main_form/error_box.h"
#include "main_form/help_window.h"

namespace discalc::form {

TForm1* Form1 = nullptr;

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text of the form in the interface's language (translations.h): the table's own, Russian,
// unless a translation is installed.
QString FormText(std::string_view text) {
  if (text.empty()) return {};
  return QCoreApplication::translate("Form1", std::string(text).c_str());
}

QFont FontOf(const FontDefinition& definition, int height) {
  // The stand-in face by its own name: the form's Windows faces are seldom installed, and asking
  // for them first costs a round of font fallback lookups at every start. The stand-ins have the
  // metrics the layout was made for, whatever else the system has.
  QFont font(Utf8(definition.stand_in));
  font.setPixelSize(std::max(1, -height));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

Qt::WindowFlags WindowFlagsOf(const FormDefinition& form) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  // The close button comes with the window menu.
  if (form.border_icons & biSystemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  if (form.border_icons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (form.border_icons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
  if (form.form_style == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

QWidget* CreateControl(const ControlDefinition& c, QWidget* parent) {
  const QString caption = FormText(c.caption);
  switch (c.kind) {
    case ControlKind::kLabel: {
      auto* label = new QLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case ControlKind::kEdit: return new QLineEdit(caption, parent);
    case ControlKind::kDateField: return new DateFieldEdit(parent);
    case ControlKind::kRadioGroup:
      return new RadioGroupBox(Utf8(c.name), caption, kModeItems, parent);
    case ControlKind::kButton: return new QPushButton(caption, parent);
    case ControlKind::kCheckBox: return new QCheckBox(caption, parent);
  }
  return nullptr;  // no other kind: -Wswitch names a new one here
}

// The widget class of each kind of control.
template <ControlKind>
struct WidgetOf;
template <>
struct WidgetOf<ControlKind::kLabel> {
  using Type = QLabel;
};
template <>
struct WidgetOf<ControlKind::kEdit> {
  using Type = QLineEdit;
};
template <>
struct WidgetOf<ControlKind::kDateField> {
  using Type = DateFieldEdit;
};
template <>
struct WidgetOf<ControlKind::kRadioGroup> {
  using Type = RadioGroupBox;
};
template <>
struct WidgetOf<ControlKind::kButton> {
  using Type = QPushButton;
};
template <>
struct WidgetOf<ControlKind::kCheckBox> {
  using Type = QCheckBox;
};

// The control created for kControls[index] into `member`, whose class must be the one of the
// control's kind: both the index (ControlIndex) and the class are checked while compiling.
template <std::size_t index, typename Widget>
void Take(const std::array<QWidget*, kControlCount>& created, Widget*& member) {
  static_assert(std::is_same_v<Widget, typename WidgetOf<kControls[index].kind>::Type>,
                "the member's class is not the one of the control's kind in kControls");
  member = static_cast<Widget*>(created[index]);
}

constexpr int CountOf(bool InitialState::*flag) {
  int count = 0;
  for (const ControlDefinition& c : kControls) count += c.initial.*flag ? 1 : 0;
  return count;
}
static_assert(CountOf(&InitialState::is_default) == 1, "the form has one Default button");
static_assert(CountOf(&InitialState::is_cancel) == 1, "the form has one Cancel button");

Qt::CheckState CheckStateOf(CheckBoxState state) {
  switch (state) {
    case cbUnchecked: return Qt::Unchecked;
    case cbChecked: return Qt::Checked;
    case cbGrayed: return Qt::PartiallyChecked;
  }
  return Qt::Unchecked;
}

bool HasModifier(const QKeyEvent* event) {
  return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

}  // namespace

std::string FieldText(const QLineEdit* edit) { return edit->text().toStdString(); }

void SetFieldText(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (edit->text() != value) edit->setText(value);
}

TForm1::TForm1(const platform::Registry& registry, int pixels_per_inch)
    : QWidget(nullptr), registry_(registry), pixels_per_inch_(pixels_per_inch) {
  Form1 = this;
  try {
    Build();
    Bind();
  } catch (...) {
    Form1 = nullptr;
    throw;
  }
}

TForm1::~TForm1() {
  // QWidget's destructor still hides the window, which moves the focus: by then this is no
  // TForm1 any more, so nothing of it may hear of the move.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  for (QWidget* control : findChildren<QWidget*>()) control->removeEventFilter(this);
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Build() {
  SetUpWindow();
  WatchScreen(screen());
  FitToScreen();
  CreateControls();
  TakeControls();
  PlaceControls();
  PlaceWindow();
  SetInitialStates();
  SetTabOrder();
}

void TForm1::SetUpWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FormText(kForm1.caption));
  // The taskbar shows the application's title with its icon, the title bar the caption.
  setWindowIconText(QCoreApplication::applicationName());
  form_style_ = kForm1.form_style;
  setWindowFlags(WindowFlagsOf(kForm1));
}

void TForm1::FitToScreen() {
  // The form font at this density, "0" measured in it, and the table scaled by that.
  const QFont form_font = FontOf(kForm1.form_font, FormFontHeight(pixels_per_inch_));
  fitted_ = FitToDensity(pixels_per_inch_, QFontMetrics(form_font).height());
  setFont(form_font);
}

void TForm1::CreateControls() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    controls_[i] = CreateControl(kControls[i], this);
    controls_[i]->setObjectName(Utf8(kControls[i].name));
  }
}

void TForm1::TakeControls() {
  Take<ControlIndex("MaskEdit2")>(controls_, MaskEdit2);
  Take<ControlIndex("MaskEdit3")>(controls_, MaskEdit3);
  Take<ControlIndex("RadioGroup1")>(controls_, RadioGroup1);
  Take<ControlIndex("Button1")>(controls_, Button1);
  Take<ControlIndex("Button2")>(controls_, Button2);
  Take<ControlIndex("Label1")>(controls_, Label1);
  Take<ControlIndex("Label2")>(controls_, Label2);
  Take<ControlIndex("Label3")>(controls_, Label3);
  Take<ControlIndex("Label4")>(controls_, Label4);
  Take<ControlIndex("Label5")>(controls_, Label5);
  Take<ControlIndex("CheckBox1")>(controls_, CheckBox1);
  Take<ControlIndex("Edit1")>(controls_, Edit1);
  Take<ControlIndex("Label6")>(controls_, Label6);
  Take<ControlIndex("MaskEdit1")>(controls_, MaskEdit1);
  Take<ControlIndex("MaskEdit4")>(controls_, MaskEdit4);
  Take<ControlIndex("CheckBox2")>(controls_, CheckBox2);
}

void TForm1::PlaceControls() {
  // The controls that carry a font of their own have it at the fitted size, the others the
  // window's. Each is given its font, not left to inherit it: once the window has moved to another
  // screen, Qt keeps the font a widget inherited and no longer takes its parent's.
  const QFont control_font = FontOf(kForm1.control_font, fitted_.control_font_height);
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const Rect& r = fitted_.controls[i];
    QWidget* widget = controls_[i];
    widget->setFont(kControls[i].font == FontKind::kControlFont ? control_font : font());
    const QFontMetrics metrics(widget->font());
    switch (kControls[i].kind) {
      case ControlKind::kLabel:
        // Labels size themselves to their caption.
        widget->setGeometry(r.left, r.top,
                            metrics.horizontalAdvance(static_cast<QLabel*>(widget)->text()),
                            metrics.height());
        break;
      case ControlKind::kEdit:
      case ControlKind::kDateField:
        // Edit fields take the height of their font.
        widget->setGeometry(r.left, r.top, r.width, EditHeight(metrics.height()));
        break;
      case ControlKind::kRadioGroup:
        for (QRadioButton* option : static_cast<RadioGroupBox*>(widget)->Buttons()) {
          option->setFont(widget->font());
        }
        widget->setGeometry(r.left, r.top, r.width, r.height);
        static_cast<RadioGroupBox*>(widget)->Arrange();
        break;
      case ControlKind::kButton:
      case ControlKind::kCheckBox: widget->setGeometry(r.left, r.top, r.width, r.height); break;
    }
  }
  // bsSingle: the fitted client area, which the user cannot resize.
  static_assert(kForm1.border_style == bsSingle);
  setFixedSize(fitted_.client_width, fitted_.client_height);
}

void TForm1::PlaceWindow() {
  // poDesigned: at the form's place, which is in the screen's pixels, whatever the toolkit's own
  // scaling.
  static_assert(kForm1.position == poDesigned);
  const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
  move(qRound(kForm1.left / ratio), qRound(kForm1.top / ratio));
}

void TForm1::Refit(int pixels_per_inch) {
  pixels_per_inch_ = pixels_per_inch;
  FitToScreen();
  PlaceControls();
}

void TForm1::WatchScreen(QScreen* screen) {
  if (screen != fitted_screen_) {
    if (fitted_screen_) disconnect(fitted_screen_, nullptr, this, nullptr);
    // A desktop whose scaling setting changes changes the screen's density in place.
    if (screen) connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TForm1::FollowScreen);
  }
  fitted_screen_ = screen;
  fitted_logical_dpi_ = screen ? screen->logicalDotsPerInchY() : 0;
}

void TForm1::FollowScreen() {
  QScreen* now = screen();
  if (!now) return;
  const qreal logical_dpi = now->logicalDotsPerInchY();
  if (now == fitted_screen_ && logical_dpi == fitted_logical_dpi_) return;
  WatchScreen(now);
  const int density = FittingDensity(logical_dpi);
  if (density != pixels_per_inch_) Refit(density);
}

void TForm1::SetInitialStates() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const InitialState& initial = kControls[i].initial;
    switch (kControls[i].kind) {
      case ControlKind::kCheckBox: {
        auto* box = static_cast<QCheckBox*>(controls_[i]);
        box->setTristate(initial.state == cbGrayed);
        box->setCheckState(CheckStateOf(initial.state));
        break;
      }
      case ControlKind::kRadioGroup:
        static_cast<RadioGroupBox*>(controls_[i])->SetItemIndex(initial.item_index);
        break;
      case ControlKind::kButton: {
        auto* button = static_cast<QPushButton*>(controls_[i]);
        button->setDefault(initial.is_default);
        if (initial.is_default) default_button_ = button;
        if (initial.is_cancel) cancel_button_ = button;
        break;
      }
      case ControlKind::kLabel:
      case ControlKind::kEdit:
      case ControlKind::kDateField: break;
    }
  }
  for (const LabelFor& pair : kLabelBuddies) {
    static_cast<QLabel*>(controls_[pair.label])->setBuddy(controls_[pair.field]);
  }
}

void TForm1::SetTabOrder() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].tab_order < 0) continue;
    tab_order_[static_cast<std::size_t>(kControls[i].tab_order)] = controls_[i];
  }
  QWidget* previous = nullptr;
  for (QWidget* control : tab_order_) {
    // The group stands in the order as its checked option (the first, when none is).
    QWidget* target = FocusTarget(control);
    if (!target) target = RadioGroup1->Buttons()[0];
    if (previous) setTabOrder(previous, target);
    previous = target;
  }
  // The first control of the tab order has the focus when the window is first shown.
  tab_order_[0]->setFocus(Qt::OtherFocusReason);
}

void TForm1::Bind() {
  OnClick(Button1, &TForm1::Button1Click);
  OnClick(Button2, &TForm1::Button2Click);
  OnClick(CheckBox1, &TForm1::CheckBox1Click);
  // FormActivate, the window's OnActivate, runs at its first focus (OnFocusChanged).
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [this] { Dispatch(this, [this] { ShowHelp(); }); });
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

void TForm1::OnClick(QAbstractButton* source, Handler handler) {
  connect(source, &QAbstractButton::clicked, this,
          [this, source, handler] { Dispatch(this, [&] { (this->*handler)(source); }); });
}

void TForm1::FormActivate(QObject*) {
  ++activations_;
  const StartupTexts texts = FirstActivationTexts();
  MaskEdit2->SetText(texts.today);
  MaskEdit3->SetText(texts.tomorrow);
  Edit1->setText(QString::fromStdString(texts.decimals));
}

void TForm1::Button2Click(QObject*) { close(); }

void TForm1::Button1Click(QObject*) {
  CalculatorFields fields = ReadFields();
  {
    // What the run wrote before a failure stays written: the fields get the copy back either way.
    struct WriteBack {
      TForm1* form;
      CalculatorFields& fields;
      ~WriteBack() { form->WriteFields(fields); }
    } write_back{this, fields};
    Calculate(fields, registry_);
  }
  Q_EMIT Calculated(fields);
}

void TForm1::CheckBox1Click(QObject*) {
  SetFormStyle(CheckBox1->checkState() == Qt::Checked ? fsStayOnTop : fsNormal);
}

void TForm1::ShowHelp() {
  if (!help_) help_ = new HelpWindow(registry_, this);
  help_->ShowBeside(form_style_ == fsStayOnTop);
}

void TForm1::SetFormStyle(TFormStyle style) {
  if (style == form_style_) return;
  form_style_ = style;
  if (help_) help_->SetStayOnTop(style == fsStayOnTop);
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, style == fsStayOnTop);
  if (QWindow* handle = windowHandle()) {
    // In place: the window keeps its place, size, state, focus and every field as it is.
    overrideWindowFlags(flags);
    handle->setFlags(flags);
  } else {
    setWindowFlags(flags);
  }
}

CalculatorFields TForm1::ReadFields() const {
  CalculatorFields fields;
  fields.MaskEdit1 = FieldText(MaskEdit1);
  fields.MaskEdit2 = MaskEdit2->Model();
  fields.MaskEdit3 = MaskEdit3->Model();
  fields.MaskEdit4 = FieldText(MaskEdit4);
  fields.Edit1 = FieldText(Edit1);
  fields.RadioGroup1ItemIndex = RadioGroup1->ItemIndex();
  fields.CheckBox2State = CheckBox2->checkState() == Qt::Checked ? cbChecked : cbUnchecked;
  return fields;
}

void TForm1::WriteFields(const CalculatorFields& fields) {
  SetFieldText(MaskEdit1, fields.MaskEdit1);
  SetFieldText(MaskEdit4, fields.MaskEdit4);
  SetFieldText(Edit1, fields.Edit1);
  if (fields.MaskEdit2.Shown() != MaskEdit2->Model().Shown()) MaskEdit2->SetModel(fields.MaskEdit2);
  if (fields.MaskEdit3.Shown() != MaskEdit3->Model().Shown()) MaskEdit3->SetModel(fields.MaskEdit3);
}

void TForm1::OnFocusChanged(QWidget* now) {
  if (!now || now->window() != this) return;
  QPushButton* default_button = CurrentDefault();
  for (QPushButton* button : {Button1, Button2}) button->setDefault(button == default_button);
  if (activated_) return;
  activated_ = true;
  Dispatch(this, [this] { FormActivate(this); });
  if (auto* field = qobject_cast<DateFieldEdit*>(QApplication::focusWidget())) {
    field->EnterFromWindow();
  }
}

QPushButton* TForm1::CurrentDefault() const {
  auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
  return focused && focused->window() == this ? focused : default_button_;
}

QWidget* TForm1::FocusTarget(QWidget* control) const {
  if (control != RadioGroup1) return control;
  const int index = RadioGroup1->ItemIndex();
  return index < 0 ? nullptr : RadioGroup1->Buttons()[static_cast<std::size_t>(index)];
}

void TForm1::MoveFocus(QWidget* from, bool forward, bool among_siblings) {
  std::vector<QWidget*> ring;
  const auto& options = RadioGroup1->Buttons();
  const bool in_group = std::find(options.begin(), options.end(), from) != options.end();
  if (among_siblings && in_group) {
    ring.assign(options.begin(), options.end());
  } else {
    for (QWidget* control : tab_order_) {
      if (control == RadioGroup1) {
        // The group stands in the ring as its checked option (as the one the focus is on).
        QWidget* target = in_group ? from : FocusTarget(control);
        if (!target && among_siblings) target = options[0];
        if (target) ring.push_back(target);
      } else {
        ring.push_back(control);
      }
    }
  }
  if (ring.empty()) return;
  const auto here = std::find(ring.begin(), ring.end(), from);
  const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(ring.size());
  std::ptrdiff_t index = here == ring.end() ? (forward ? -1 : 0) : here - ring.begin();
  for (std::ptrdiff_t step = 0; step < size; ++step) {
    index = ((forward ? index + 1 : index - 1) % size + size) % size;
    QWidget* next = ring[static_cast<std::size_t>(index)];
    if (next->isEnabled() && next->isVisible()) {
      next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      if (auto* option = qobject_cast<QRadioButton*>(next); option && among_siblings) {
        option->click();  // an option reached with the arrows is chosen, as in any dialog
      }
      return;
    }
  }
}

bool TForm1::RouteKey(QWidget* focused, QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool is_edit = qobject_cast<QLineEdit*>(focused) != nullptr;
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
      MoveFocus(focused, key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier), false);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (is_edit) return false;  // the caret's keys
      // With Alt held no control takes an arrow key and the focus stays where it is; a button
      // left to itself would move it along the tab order.
      if (!(modifiers & Qt::AltModifier)) {
        MoveFocus(focused, key == Qt::Key_Right || key == Qt::Key_Down, true);
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!HasModifier(event)) CurrentDefault()->click();
      return true;  // with a modifier held, nothing takes it
    case Qt::Key_Escape:
      if (auto* field = qobject_cast<DateFieldEdit*>(focused); field && field->UsesKey(key)) {
        return false;  // the field restores its saved text
      }
      if (!HasModifier(event)) cancel_button_->click();
      return true;
    default: return false;
  }
}

bool TForm1::event(QEvent* event) {
  // Moved to another screen, or the device pixel ratio changed: Qt paints at the new ratio by
  // itself; a new logical density needs the form fitted anew. That waits until every control has
  // had the event, in whose handling each renews its font as it was: fonts set before then would
  // be lost.
  if (event->type() == QEvent::ScreenChangeInternal) {
    QMetaObject::invokeMethod(this, &TForm1::FollowScreen, Qt::QueuedConnection);
  }
  return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget == QApplication::focusWidget() && widget->window() == this) {
      auto* key_event = static_cast<QKeyEvent*>(event);
      bool routed = false;
      Dispatch(this, [&] { routed = RouteKey(widget, key_event); });
      if (routed) {
        // A key the window took (Enter, say) comes between the digits typed in a date field.
        if (auto* field = qobject_cast<DateFieldEdit*>(widget)) field->EndTyping();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace discalc::form
