% peak_memory(dir, which, N, K): peak memory of one call, in copies of the
% 2N x 2N complex grid, above the process size just before the call.
function peak_memory(dir, which, N, K)
  addpath(dir);
  rand('seed', 1);
  x1 = (rand(K, 1) - 0.5) * N;  x2 = (rand(K, 1) - 0.5) * N;
  grid = 2 * N * 2 * N * 16;
  if strcmp(which, 'adjoint')
    d = complex(rand(K, 1), rand(K, 1));
    before = kb('VmRSS');
    F = nufft2_adjoint(x1, x2, d, N, N);
  else
    f = complex(rand(N), rand(N));
    before = kb('VmRSS');
    t = nufft2_forward(x1, x2, f);
  end
  peak = kb('VmHWM');
  printf('%s N=%d K=%d: peak %.0f MB above the inputs = %.2f grid copies (grid %.0f MB)\n', ...
         which, N, K, (peak - before) / 1024, (peak - before) * 1024 / grid, grid / 2^20);
end
function v = kb(field)
  s = fileread('/proc/self/status');
  v = str2double(regexp(s, [field ':\s*(\d+)'], 'tokens', 'once'){1});
end
