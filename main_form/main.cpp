// SPDX-License-Identifier: MIT
// discalc: the calculator's window.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/regional_settings_source.h"
#include "main_form/application_title.h"
#include "main_form/command_line.h"
#include "main_form/density.h"
#include "main_form/error_box.h"
#include "main_form/form_extras.h"
#include "main_form/geometry_dump.h"
#include "main_form/help_window.h"
#include "main_form/pictures.h"
#include "main_form/quote_window.h"
#include "main_form/result_tooltips.h"
#include "main_form/settings_watcher.h"
#include "main_form/startup.h"
#include "main_form/tform1.h"
#include "main_form/translations.h"
#include "platform/user_registry_file.h"

int main(int argc, char** argv) {
  using namespace discalc;
  // --help and --version answer without a display; a mistake is told before Qt looks for one.
  const form::CommandLine command_line =
      form::ReadCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command_line.action) {
    case form::CommandLineAction::kHelp: std::fputs(form::UsageText().c_str(), stdout); return 0;
    case form::CommandLineAction::kVersion:
      std::fputs(form::VersionText().c_str(), stdout);
      return 0;
    case form::CommandLineAction::kMistake:
      std::fprintf(stderr, "%s\n", command_line.mistake.c_str());
      return 2;
    case form::CommandLineAction::kRunWindow: break;
  }
  form::InstallStartupFailureHandler();
  form::PreferX11OnWayland();
  // Whole device pixel ratios, rounded down: below 192 dpi the screen's pixels are the window's and
  // the form's own fitting decides every one of them; from 192 on Qt scales the form fitted for
  // the rest by 2, 3... (density.h says why).
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
  QApplication app(argc, argv);
  form::InstallTranslations(app);
  const QString title = form::ApplicationTitle(QCoreApplication::applicationFilePath());
  QCoreApplication::setApplicationName(title);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.discalc.Discalc"));
  form::InstallWindowIcon();

  std::unique_ptr<platform::UserRegistry> registry;
  std::unique_ptr<form::TForm1> window;
  std::unique_ptr<form::SettingsWatcher> watcher;
  try {
    // One reading of the user registry file for the settings and the calculations, which keeps
    // the last good one while the window runs.
    registry = std::make_unique<platform::UserRegistry>(platform::UserRegistryFilePath());
    registry->KeepLastGood();
    LoadRegionalSettings(*registry);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int pixels_per_inch = form::FittingDensity(screen ? screen->logicalDotsPerInchY() : 96);
    window = std::make_unique<form::TForm1>(*registry, pixels_per_inch);
    watcher = std::make_unique<form::SettingsWatcher>(QString::fromStdString(registry->FilePath()),
                                                      registry.get());
    QObject::connect(
        watcher.get(), &form::SettingsWatcher::FileProblem, window.get(),
        [&window](const QString& problem) { form::ShowFileProblem(window.get(), problem); });
    form::SetErrorBoxNote([&registry] { return registry->Problem(); });
    // The figures, the pickers, the history and the menus, attached from outside the form.
    auto* extras = new form::FormExtras(*window);
    extras->SetHelpAction(form::MakeHelpAction(*window));
    QObject::connect(watcher.get(), &form::SettingsWatcher::Renewed, window.get(), [&window] {
      if (form::HelpWindow* help = window->Help()) help->Refresh();
    });
    QObject::connect(watcher.get(), &form::SettingsWatcher::Renewed, &extras->Tooltips(),
                     &form::ResultTooltips::RenewDateHints);
    QObject::connect(watcher.get(), &form::SettingsWatcher::Renewed, extras, [extras] {
      if (form::QuoteWindow* quote = extras->QuoteWindowIfOpen()) quote->Recompute();
    });
  } catch (const std::exception& failure) {
    const std::string text = form::ApplicationErrorText(failure, "discalc");
    std::fprintf(stderr, "discalc: %s\n", text.c_str());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
    return 1;
  }
  form::DumpGeometryWhenAsked(*window);
  window->show();
  form::CompleteWindowIconOnceExposed(*window);
  return app.exec();
}
