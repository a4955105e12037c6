// Where the end-to-end tests and the window benchmarks find the page's elements: CSS selectors,
// each named for the element it selects and grouped by the view it belongs to, the few that take
// a name built from what a test holds, and the page-script expressions that look one up.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cobblestrand::e2e::page {

// `text` as a string literal of a page script.
inline std::string script_text(std::string_view text) { return nlohmann::json(text).dump(); }
// The page-script expression for the first element that `selector` matches, or null.
inline std::string query(std::string_view selector) {
    return "document.querySelector(" + script_text(selector) + ")";
}
// The page-script expression for every element that `selector` matches, as a NodeList.
inline std::string query_all(std::string_view selector) {
    return "document.querySelectorAll(" + script_text(selector) + ")";
}

// What `inner` matches inside what `outer` matches.
inline std::string inside(std::string_view outer, std::string_view inner) {
    return std::string(outer) + " " + std::string(inner);
}

// The page itself.
namespace document {
inline constexpr std::string_view kEntryModuleScript = "script[type=module]";
inline constexpr std::string_view kRoot = "#root";
// What the front end has drawn into its root.
inline constexpr std::string_view kRootContent = "#root > *";
}  // namespace document

// What many views share: dialogs, menus, lists to choose from, tooltips.
namespace common {
inline constexpr std::string_view kButton = "button";
inline constexpr std::string_view kButtonOrMenuItem = "button, [role=menuitem]";
inline constexpr std::string_view kDialog = "[role=dialog]";
inline constexpr std::string_view kDialogOrAlertDialog = "[role=dialog], [role=alertdialog]";
inline constexpr std::string_view kAlertInDialog = "[role=dialog] [role=alert]";
inline constexpr std::string_view kListOption = "[role=option]";
inline constexpr std::string_view kMenu = "[role=menu]";
inline constexpr std::string_view kPopoverContent = "[data-slot=popover-content]";
inline constexpr std::string_view kTooltip = "[data-slot=tooltip-content]";
// Within a view: every text and control a user reads or uses.
inline constexpr std::string_view kTextsAndControls =
    "h2, h3, p, label, button, input, [role=combobox], [role=checkbox], [role=menuitem], [data-title], "
    "[data-description]";
}  // namespace common

// The notifications in the corner of the window, the update's offer among them.
namespace notice {
inline constexpr std::string_view kNotification = "[data-sonner-toast]";
inline constexpr std::string_view kMounted = "[data-sonner-toast][data-mounted=true]";
inline constexpr std::string_view kRemoved = "[data-sonner-toast][data-removed=true]";
inline constexpr std::string_view kWithDescription = "[data-sonner-toast] [data-description]";
// Within a notification.
inline constexpr std::string_view kTitle = "[data-title]";
inline constexpr std::string_view kDescription = "[data-description]";
}  // namespace notice

// The workspace around the selected track.
namespace workspace {
inline constexpr std::string_view kTrackTitle = "main h1";
// The placeholder shown while the selected track's points are fetched.
inline constexpr std::string_view kLoading = "[data-slot=workspace-loading]";
inline constexpr std::string_view kStatsBar = "[data-tour=stats-bar]";
inline constexpr std::string_view kTrackMap = "[data-slot=track-map]";
inline constexpr std::string_view kChartsArea = "[data-tour=charts-area]";
inline constexpr std::string_view kExportButton = "[data-tour=export-button] button";
}  // namespace workspace

// The sidebar with its list of files.
namespace file_list {
inline constexpr std::string_view kSidebar = "[data-slot=sidebar]";
inline constexpr std::string_view kFoldedSidebar = "[data-slot=sidebar][data-state=collapsed]";
inline constexpr std::string_view kOpenSidebar = "[data-slot=sidebar][data-state=expanded]";
inline constexpr std::string_view kList = "[data-sidebar=content]";
inline constexpr std::string_view kRow = "[data-sidebar=menu-item]";
inline constexpr std::string_view kRowButton = "[data-sidebar=menu-button]";
inline constexpr std::string_view kSelectedRowButton =
    "[data-sidebar=menu-button][data-active=true]";
// Within a row.
inline constexpr std::string_view kRowCloseButton = "[data-slot=file-close]";
inline constexpr std::string_view kFooter = "[data-sidebar=footer]";
inline constexpr std::string_view kFooterButton = "[data-slot=sidebar-footer] button";
// The button of the row at `place`, counted from 1.
inline std::string row_button_at(int place) {
    return "[data-sidebar=menu-item]:nth-child(" + std::to_string(place) +
           ") [data-sidebar=menu-button]";
}
}  // namespace file_list

// The editing toolbar and its tools.
namespace toolbar {
inline constexpr std::string_view kToolbar = "[data-slot=editing-toolbar]";
inline constexpr std::string_view kUndoButton =
    "[data-slot=editing-toolbar] button[aria-label=Undo]";
inline constexpr std::string_view kRedoButton =
    "[data-slot=editing-toolbar] button[aria-label=Redo]";
inline constexpr std::string_view kMergeToolButton = "button[aria-label=\"Merge tracks\"]";
// The toolbar's button labelled `label`.
inline std::string button(std::string_view label) {
    return "[data-slot=editing-toolbar] button[aria-label='" + std::string(label) + "']";
}
inline std::string enabled_button(std::string_view label) {
    return button(label) + ":not([disabled])";
}
// The toolbar's entry of the tool the guided tour calls `tool` ("crop", "merge"), its button and
// its help badge.
inline std::string tool(std::string_view tool) {
    return "[data-tour-tool=" + std::string(tool) + "]";
}
inline std::string tool_button(std::string_view tool) {
    return "[data-tour-tool=" + std::string(tool) + "] button";
}
inline std::string tool_help_badge(std::string_view tool) {
    return "[data-tour-tool=" + std::string(tool) + "] [data-slot=tool-help]";
}
}  // namespace toolbar

// The panels of the editing tools.
namespace tools {
inline constexpr std::string_view kApplyPanel = "[data-slot=tool-apply-panel]";
inline constexpr std::string_view kApplyPanelButton = "[data-slot=tool-apply-panel] button";
inline constexpr std::string_view kApplyButton =
    "[data-slot=tool-apply-panel] button[data-variant=destructive]";
inline constexpr std::string_view kSpikePanel = "[data-slot=spike-detection-panel]";
inline constexpr std::string_view kDetectSpikesButton =
    "[data-slot=spike-detection-panel] button[data-variant=default]";
inline constexpr std::string_view kRemoveSpikesButton =
    "[data-slot=spike-detection-panel] button[data-variant=destructive]";
inline constexpr std::string_view kSpikeCandidate = "[data-slot=spike-candidate]";
inline constexpr std::string_view kSpikeCandidateCheckbox =
    "[data-slot=spike-candidate] button[role=checkbox]";
// Within a candidate's row.
inline constexpr std::string_view kSpikeSpeed = "[data-slot=spike-speed]";
inline constexpr std::string_view kSpikeSeverity = "[data-slot=spike-severity]";
// The checkbox of the candidate labelled `label` ("#16").
inline std::string spike_candidate_checkbox(std::string_view label) {
    return "[data-slot=spike-candidate] button[aria-label='" + std::string(label) + "']";
}
}  // namespace tools

// The track map, its controls and what is drawn on it.
namespace track_map {
inline constexpr std::string_view kMap = ".leaflet-container";
inline constexpr std::string_view kTrackLineCanvas = ".leaflet-cobblestrand-track-line-pane canvas";
inline constexpr std::string_view kLoadedTile = ".leaflet-tile-loaded";
inline constexpr std::string_view kLoadedTileImage = ".leaflet-tile-pane img.leaflet-tile-loaded";
// The start and end markers, and the marks of points picked or found.
inline constexpr std::string_view kOverlayPath = ".leaflet-overlay-pane path";
inline constexpr std::string_view kDashedOverlayPath =
    ".leaflet-overlay-pane path[stroke-dasharray]";
inline constexpr std::string_view kTickedPointMark =
    ".leaflet-overlay-pane path[stroke=\"#ef4444\"]";
inline constexpr std::string_view kUntickedPointMark =
    ".leaflet-overlay-pane path[stroke=\"#6b7280\"]";
inline constexpr std::string_view kHoverTooltip = ".track-hover-tooltip";
inline constexpr std::string_view kLayerSwitcher = ".leaflet-control-layers";
inline constexpr std::string_view kOpenLayerSwitcher = ".leaflet-control-layers-expanded";
inline constexpr std::string_view kBaseLayerLabel = ".leaflet-control-layers-base label";
// Within a base layer's label: the choice that shows the layer.
inline constexpr std::string_view kBaseLayerChoice = "input";
inline constexpr std::string_view kZoomInButton = ".leaflet-control-zoom-in";
inline constexpr std::string_view kResetViewButton = "[aria-label='Reset view']";
inline constexpr std::string_view kAttributionLink = ".leaflet-control-attribution a";
inline constexpr std::string_view kChannelPickerButton =
    "[data-slot=gradient-channel-picker] button";
inline constexpr std::string_view kCropHandle = ".crop-handle";
inline constexpr std::string_view kCropStartHandle = ".crop-handle-start";
inline constexpr std::string_view kCropEndHandle = ".crop-handle-end";
}  // namespace track_map

// The track charts under the map.
namespace charts {
inline constexpr std::string_view kChartCard = "[data-chart-channel]";
inline constexpr std::string_view kDrawnCurve = "[data-chart-channel] .recharts-area-curve[d]";
inline constexpr std::string_view kStatistics = "[data-slot=chart-statistics]";
inline constexpr std::string_view kHoverMark = "[data-slot=chart-hover-mark]";
inline constexpr std::string_view kHoverMarkOfChart =
    "[data-slot=chart-hover-mark][data-source=chart]";
inline constexpr std::string_view kReadout = "[data-slot=chart-readout]";
inline constexpr std::string_view kShadedBand = "[data-mark=band]";
// Within a chart's card.
inline constexpr std::string_view kChartBox = "[data-slot=chart-box]";
inline constexpr std::string_view kAreaCurve = ".recharts-area-curve";
inline constexpr std::string_view kAreaCurveWithPath = ".recharts-area-curve[d]";
inline constexpr std::string_view kXAxisLine = ".recharts-xAxis .recharts-cartesian-axis-line";
inline constexpr std::string_view kYAxisLine = ".recharts-yAxis .recharts-cartesian-axis-line";
inline constexpr std::string_view kXAxisLineElement = ".recharts-xAxis line";
inline constexpr std::string_view kXAxisTickValue =
    ".recharts-xAxis .recharts-cartesian-axis-tick-value";
inline constexpr std::string_view kYAxisTickValue =
    ".recharts-yAxis .recharts-cartesian-axis-tick-value";
inline constexpr std::string_view kAxisCaption = ".recharts-label";
inline constexpr std::string_view kYAxisCaption = ".recharts-yAxis .recharts-label";
inline constexpr std::string_view kHoverLayer = "[data-slot=chart-hover-layer]";
inline constexpr std::string_view kHoverMarkLine = "[data-slot=chart-hover-mark] line";
inline constexpr std::string_view kSpikeDot = "circle[data-mark=spike]";
// The card of the chart of `channel` ("elevation", "heartRate").
inline std::string chart_card(std::string_view channel) {
    return "[data-chart-channel=" + std::string(channel) + "]";
}

// A script's arrow function that tells whether every chart within the charts area's view shows
// its curve, and at least one does: the charts below the view are drawn as they come into it.
inline std::string in_view_drawn_function() {
    return R"JS(() => {
      const area = )JS" +
           query(workspace::kChartsArea) + R"JS(;
      if (!area) return false;
      const view = area.getBoundingClientRect();
      let shown = 0;
      for (const card of )JS" +
           query_all(kChartCard) + R"JS() {
        const box = card.getBoundingClientRect();
        if (box.bottom <= view.top || box.top >= view.bottom) continue;
        shown++;
        if (!card.querySelector()JS" +
           script_text(kAreaCurveWithPath) + R"JS()) return false;
      }
      return shown > 0;
    })JS";
}
}  // namespace charts

// The metadata panel of the selected track, opened from the title.
namespace metadata_panel {
inline constexpr std::string_view kOpener = "main header [data-slot=popover-trigger]";
inline constexpr std::string_view kPanel = "[data-slot=metadata-panel]";
inline constexpr std::string_view kPanelButton = "[data-slot=metadata-panel] button";
inline constexpr std::string_view kShiftField = "[data-slot=metadata-panel] input[type=number]";
inline constexpr std::string_view kPointCount = "[data-slot=metadata-points]";
inline constexpr std::string_view kPresentChannel =
    "[data-slot=metadata-channel][data-present=true]";
// The open editor of `field` ("name", "start_time", "description").
inline std::string editor(std::string_view field) {
    return "[data-metadata-editor=" + std::string(field) + "]";
}
}  // namespace metadata_panel

// The merge tool's panel and its preview.
namespace merge {
inline constexpr std::string_view kPanel = "[data-slot=merge-panel]";
inline constexpr std::string_view kPanelButton = "[data-slot=merge-panel] button";
inline constexpr std::string_view kSummary = "[data-slot=merge-summary]";
inline constexpr std::string_view kTypeToggle = "[data-slot=merge-type-toggle]";
inline constexpr std::string_view kLayerToggles = "[data-slot=merge-layer-toggles]";
inline constexpr std::string_view kLayerToggleBox =
    "[data-slot=merge-layer-toggles] button[role=checkbox]";
inline constexpr std::string_view kComparisonChart =
    "[data-tour=charts-area] .recharts-surface, [data-tour=charts-area] canvas";
inline constexpr std::string_view kComparisonCard = "[data-comparison-channel]";
// Within a comparison card.
inline constexpr std::string_view kDrawnLineCurve = ".recharts-line-curve[d]";
}  // namespace merge

// The settings dialog.
namespace settings {
inline constexpr std::string_view kTitle = "#settings-title";
inline constexpr std::string_view kLanguageSelect = "#settings-language-select";
inline constexpr std::string_view kAnalyticsSwitch = "#settings-analytics";
}  // namespace settings

// The welcome card, the guided tour and its end card.
namespace onboarding {
inline constexpr std::string_view kWelcomeCard = "[data-slot=welcome-dialog]";
inline constexpr std::string_view kWelcomeCardButton = "[data-slot=welcome-dialog] button";
inline constexpr std::string_view kTourPopover = ".driver-popover";
inline constexpr std::string_view kTourStepTitle = ".driver-popover-title";
inline constexpr std::string_view kTourProgress = ".driver-popover-progress-text";
inline constexpr std::string_view kTourNextButton = ".driver-popover-next-btn";
inline constexpr std::string_view kTourHighlighted = ".driver-active-element";
// Anything the tour library puts on the page.
inline constexpr std::string_view kTourParts =
    ".driver-overlay, .driver-popover, #driver-dummy-element, .driver-active-element";
}  // namespace onboarding

// The help sheet with a card for each tool.
namespace help {
inline constexpr std::string_view kSheet = "[data-slot=help-sheet]";
inline constexpr std::string_view kOpenSheet = "[data-slot=help-sheet][data-state=open]";
inline constexpr std::string_view kSheetButton = "[data-slot=help-sheet] button";
inline constexpr std::string_view kCardTitle = "[data-slot=help-sheet] h3";
// The card of the tool the guided tour calls `tool`.
inline std::string tool_card(std::string_view tool) { return "#help-" + std::string(tool); }
}  // namespace help

}  // namespace cobblestrand::e2e::page
