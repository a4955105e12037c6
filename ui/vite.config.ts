import tailwindcss from '@tailwindcss/vite'
import react from '@vitejs/plugin-react'
import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import { appConfigDefine, readAppBuildConfig } from './build-config'

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: appConfigDefine(readAppBuildConfig()),
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    rollupOptions: {
      output: {
        // The analytics library is fetched only after consent; it must stay a chunk of its own
        // that the main module never pulls in.
        manualChunks(id) {
          return /[\\/]node_modules[\\/]posthog-js[\\/]/.test(id) ? 'posthog-core' : undefined
        },
      },
    },
  },
})
