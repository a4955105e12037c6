// The front end's lint: ESLint's and typescript-eslint's recommended rules, and the rules of
// React's hooks. `npm run lint` runs it; the test run runs it as the test ui.lint.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig, globalIgnores } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";

export default defineConfig([
  globalIgnores(["dist", "dist-e2e", "node_modules", "test-results"]),
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: { globals: globals.browser },
  },
  // The build's and the tests' configuration, and the browser tests' runner, run in Node.js.
  {
    files: ["*.config.ts", "build-config.ts", "tests/**/*.{ts,tsx}", "src/**/*.test.{ts,tsx}", "src/testing/**"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
]);
