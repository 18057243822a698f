function bench_recon(threads, quick, outfile, fft_threads, forms)
%BENCH_RECON  Times the reconstruction loop: CG on the normal equations.
%
%   bench_recon(threads, quick, outfile [, fft_threads, forms])
%
%   A 256 x 256 golden-angle radial reconstruction (512 samples a spoke,
%   |k| ramp density weights) with 1 coil and with 8 coils (SENSE maps),
%   K = 2e5 and 1e6 points, on nufft2_operator's normal equations at the
%   default tol, the Toeplitz form against the gridding form: 20
%   iterations of pcg (tol 1e-10, which they do not reach) and 20 of a
%   plain CG loop without pcg's checks.  Prints one markdown row per case:
%   the kernel's cost (what making the operator costs beyond the gridding
%   form's), the time per iteration of either loop, one application of
%   A.normal and its ratio to the gridding form, and the residuals after
%   20 iterations.  Then times ways of applying the Toeplitz form to one
%   array (and to 8) that were tried against the one nufft2_operator
%   uses, and the kernel against one gridding application.  The pcg
%   residual histories go to outfile (Octave text format) for
%   bench_recon_plot.
%
%   The thread count of the modules and of the host's BLAS comes from
%   OMP_NUM_THREADS / OPENBLAS_NUM_THREADS (each count runs in its own
%   Octave process; threads is the modules' count, for the rows);
%   fft_threads (default threads) sets the host's FFT threads.  forms:
%   the forms of A.normal to time (default {'gridding', 'toeplitz'}; the
%   Toeplitz form's ratio to the gridding form and the variants need
%   both).  quick: K = 2e4 and 1e5 and 5 iterations.

  if nargin < 4
    fft_threads = threads;
  end
  if nargin < 5
    forms = {'gridding', 'toeplitz'};
  end
  fftw('threads', fft_threads);
  blas = getenv('OPENBLAS_NUM_THREADS');
  if isempty(blas)
    blas = '?';
  end
  setting = sprintf('%d / %d / %s', threads, fft_threads, blas);
  warning('off', 'all');
  rand('state', 42);  randn('state', 42);
  N = 256;  iterations = 20;  counts = [2e5 1e6];
  if quick
    iterations = 5;  counts = [2e4 1e5];
  end
  per_spoke = 2 * N;
  [cols, rows] = meshgrid(((1:N) - N/2 - 1) / N);
  image = double(cols.^2 + rows.^2 < 0.40^2) ...
        - 0.6 * double((cols - 0.08).^2 + (rows / 1.4).^2 < 0.22^2) ...
        + 0.4 * double((cols + 0.18).^2 + (rows + 0.12).^2 < 0.07^2);
  maps = zeros(N, N, 8);
  for c = 1:8
    a = 2 * pi * c / 8;
    maps(:, :, c) = exp(-((cols - 0.5 * cos(a)).^2 + (rows - 0.5 * sin(a)).^2) / 0.3) ...
                  .* exp(1i * a);
  end

  history = struct('form', {}, 'coils', {}, 'K', {}, 'threads', {}, 'seconds', {}, 'residual', {});
  printf(['| threads: modules / FFT / BLAS | coils | K | form | kernel (s) | per pcg iteration (ms) ', ...
          '| per plain CG iteration (ms) | A.normal (ms) | vs gridding | residual after %d: pcg | plain CG |\n'], iterations);
  printf('|---|---|---|---|---|---|---|---|---|---|---|\n');
  for K = counts
    spokes = round(K / per_spoke);
    angle = (0:spokes-1) * pi * (sqrt(5) - 1) / 2;
    r = ((0:per_spoke-1) - per_spoke / 2 + 0.5) / per_spoke * N;
    xi1 = reshape(r(:) * cos(angle), [], 1);
    xi2 = reshape(r(:) * sin(angle), [], 1);
    w = reshape(abs(r(:)) * ones(1, spokes), [], 1);
    w = w / max(w);
    for C = [1 8]
      options = {};
      if C > 1
        options = {'maps', maps};
      end
      made = struct('gridding', 0, 'gridding_apply', NaN);
      for form = forms
        tic;
        A = nufft2_operator(xi1, xi2, N, N, [], w, options{:}, 'normal', form{1});
        made.(form{1}) = toc;
        b = A.rhs(A.forward(image));
        v = b;
        A.normal(v);                          % warm: plans, scratch
        apply = zeros(1, 5);
        for k = 1:5
          tic;  A.normal(v);  apply(k) = toc;
        end
        tic;
        [x, flag, relres, its, resvec] = pcg(A.normal, b, 1e-10, iterations);
        solve = toc;
        tic;
        [~, plain_relres] = plain_cg(A.normal, b, iterations);
        plain = toc;
        made.([form{1} '_apply']) = median(apply);
        kernel = 0;
        if strcmp(form{1}, 'toeplitz')
          kernel = made.toeplitz - made.gridding;
        end
        ratio = made.([form{1} '_apply']) / made.gridding_apply;
        printf('| %s | %d | %.0e | %s | %.3f | %.1f | %.1f | %.1f | %.3f | %.1e | %.1e |\n', setting, C, ...
               numel(xi1), form{1}, kernel, 1e3 * solve / iterations, 1e3 * plain / iterations, ...
               1e3 * made.([form{1} '_apply']), ratio, relres, plain_relres);
        step = solve / numel(resvec);
        history(end + 1) = struct('form', form{1}, 'coils', C, 'K', numel(xi1), ...
                                  'threads', max(threads, fft_threads), ...
                                  'seconds', kernel + step * (1:numel(resvec))', ...
                                  'residual', resvec / resvec(1));
      end
    end
  end
  save('-text', outfile, 'history');
  printf('\n');
  if numel(forms) == 2
    variants(N, fft_threads);
    break_even(N, [1e3 1e4 2e5]);
  end
end

% Conjugate gradients without pcg's checks and bookkeeping, from x = 0:
% one application of A a step; returns the relative residual.
function [x, relres] = plain_cg(A, b, iterations)
  x = zeros(size(b));
  r = b;
  p = r;
  rr = real(r' * r);
  start = sqrt(rr);
  for k = 1:iterations
    Ap = A(p);
    alpha = rr / real(p' * Ap);
    x = x + alpha * p;
    r = r - alpha * Ap;
    next = real(r' * r);
    p = r + (next / rr) * p;
    rr = next;
  end
  relres = sqrt(rr) / start;
end

% The kernel's cost against one application of the gridding form, for
% uniform random points: how many applications it takes to pay off.
function break_even(N, counts)
  printf('The kernel against one gridding application, N = %d (median of 3 and of 5, ms):\n\n', N);
  printf('| K | kernel | gridding A.normal | Toeplitz A.normal |\n|---|---|---|---|\n');
  v = randn(N * N, 1);
  for K = counts
    xi1 = (rand(K, 1) - 0.5) * N;  xi2 = (rand(K, 1) - 0.5) * N;  w = rand(K, 1);
    G = nufft2_operator(xi1, xi2, N, N, [], w, 'normal', 'gridding');
    made = zeros(1, 3);
    for k = 1:3
      tic;  T = nufft2_operator(xi1, xi2, N, N, [], w);  made(k) = toc;
    end
    made = made - time_of(@() nufft2_operator(xi1, xi2, N, N, [], w, 'normal', 'gridding'), 3);
    printf('| %.0e | %.1f | %.1f | %.1f |\n', K, 1e3 * median(made), ...
           1e3 * time_of(@() G.normal(v), 5), 1e3 * time_of(@() T.normal(v), 5));
  end
  printf('\n');
end

function t = time_of(f, n)
  f();
  times = zeros(1, n);
  for k = 1:n
    tic;  f();  times(k) = toc;
  end
  t = median(times);
end

% Ways of applying the Toeplitz form with the same eigenvalues: the 2-D
% FFT pair, the FFT of the nonzero quarter only, all coils in one call
% on a stack, single precision; each against the column form
% nufft2_operator uses.
function variants(N, threads)
  M = 2 * N;
  lambda = rand(M, M) + 0.5;                  % real eigenvalues
  lambdaT = lambda.' / (M * M);
  rv = [1, M:-1:M-N+2];
  x = randn(N, N) + 1i * randn(N, N);
  stack = randn(N, N, 8) + 1i * randn(N, N, 8);
  reference = column_form(x, lambdaT, rv);
  single_result = column_form(single(x), single(lambdaT), rv);
  cases = {
    'column FFTs of the padded array (the operator''s form)', @() column_form(x, lambdaT, rv), 1
    'fft2 and ifft2 of the padded array', @() pair_form(x, lambda, N), 1
    'nonzero quarter only (N columns, then rows; inverse cropped)', @() quarter_form(x, lambda, N), 1
    'single precision, column form', @() column_form(single(x), single(lambdaT), rv), 1
    '8 coils, one at a time (the operator''s form)', @() per_coil(stack, lambdaT, rv), 8
    '8 coils as one N x N x 8 stack per FFT call', @() stacked_form(stack, lambdaT, rv), 8
  };
  printf('One Toeplitz application, N = %d, %d FFT thread(s), planner %s (median of 7, ms per coil):\n\n', ...
         N, threads, fftw('planner'));
  printf('| variant | ms per coil |\n|---|---|\n');
  for k = 1:rows(cases)
    f = cases{k, 2};
    f();  f();
    t = zeros(1, 7);
    for j = 1:7
      tic;  f();  t(j) = toc;
    end
    printf('| %s | %.2f |\n', cases{k, 1}, 1e3 * median(t) / cases{k, 3});
  end
  defect = @(z) abs(imag(x(:)' * z(:))) / abs(x(:)' * z(:));
  printf(['\nSingle precision against double: relative error %.1e; |imag(x''Tx)| / |x''Tx| ', ...
          '%.1e (double: %.1e), which pcg takes for a non-Hermitian operator below that tol\n\n'], ...
         norm(double(single_result(:)) - reference(:)) / norm(reference(:)), ...
         defect(double(single_result)), defect(reference));
end

function z = column_form(x, lambdaT, rv)
  [M1, M2] = size(lambdaT);
  y = x;
  y(M2, M1) = 0;
  y = fft(fft(y).');
  y = fft(lambdaT .* y).';
  y = fft(y);
  z = y(rv, rv);
end

function z = pair_form(x, lambda, N)
  M = size(lambda, 1);
  z = ifft2(lambda .* fft2(x, M, M));
  z = z(1:N, 1:N);
end

function z = quarter_form(x, lambda, N)
  M = size(lambda, 1);
  y = fft(fft(x, M, 1), M, 2);
  y = ifft(lambda .* y, [], 2);
  y = ifft(y(:, 1:N), [], 1);
  z = y(1:N, :);
end

function z = per_coil(stack, lambdaT, rv)
  z = zeros(size(stack));
  for c = 1:size(stack, 3)
    z(:, :, c) = column_form(stack(:, :, c), lambdaT, rv);
  end
end

function z = stacked_form(stack, lambdaT, rv)
  [M1, M2] = size(lambdaT);
  y = stack;
  y(M2, M1, end) = 0;
  y = fft(permute(fft(y), [2 1 3]));
  y = permute(fft(lambdaT .* y), [2 1 3]);
  y = fft(y);
  z = y(rv, rv, :);
end
