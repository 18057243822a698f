function rows = accuracy_tol()
  % What each tol buys at N1 = N2 = 256 with K = 10^6 points: for each
  % half-width w, the range of tol that gives it, the time of one call of
  % each transform, and the error at both ends of the range, measured
  % against exact sums on a subset (200 pixels of the adjoint, 500 points
  % of the forward).  Prints the table of the README ("Choosing tol").
  % Times are wall-clock medians of three calls on the calling thread.
  N = 256;  K = 1e6;
  rand('seed', 5);  randn('seed', 5);
  xi1 = (rand(K, 1) - 0.5) * N;  xi2 = (rand(K, 1) - 0.5) * N;
  d = randn(K, 1) + 1i * randn(K, 1);
  f = randn(N) + 1i * randn(N);
  j = (0:N-1)' - floor(N/2);
  % exact forward sums at 500 points, exact adjoint sums at 200 pixels
  pts = round(linspace(1, K, 500));
  tf = zeros(500, 1);
  for s = 1:500
    tf(s) = exp(-2i*pi*xi2(pts(s))*j/N).' * f * exp(-2i*pi*xi1(pts(s))*j/N);
  end
  pix = round(linspace(1, N * N, 200));
  [r, c] = ind2sub([N N], pix);
  Fa = zeros(200, 1);
  for s = 1:200
    Fa(s) = sum(d .* exp(2i*pi*(j(r(s))*xi2 + j(c(s))*xi1)/N)) / N^2;
  end
  c = sqrt(2) / pi;    % w = floor(c * -log(tol/10))
  warning('off', 'gaussgrid:nufft2_adjoint:singlePrecisionAccuracy');
  warning('off', 'gaussgrid:nufft2_forward:singlePrecisionAccuracy');
  fprintf('%3s  %-21s  %8s  %8s  %-19s  %-19s\n', 'w', 'tol range', 'forward', 'adjoint', ...
          'error at the top', 'error at the bottom');
  rows = [];
  for w = 2:16
    top = 10 * exp(-w / c) * 0.999;          % largest tol with this w
    bottom = 10 * exp(-(w + 1) / c) * 1.001; % smallest
    if bottom >= 10, continue; end
    top = min(top, 9.99);
    if bottom < 1e-20, break; end
    e = zeros(1, 2);  tt = zeros(1, 2);
    for end_ = 1:2
      tol = [top, bottom](end_);
      [t, ta] = deal(zeros(1, 3));
      for rep = 1:3
        tic;  out = nufft2_forward(xi1, xi2, f, tol);  t(rep) = toc;
        tic;  F = nufft2_adjoint(xi1, xi2, d, N, N, tol);  ta(rep) = toc;
      end
      e(end_) = max(max(abs(out(pts) - tf)) / max(abs(tf)), max(abs(F(pix(:)) - Fa)) / max(abs(F(:))));
      tt(end_, :) = [median(t), median(ta)];
    end
    fprintf('%3d  %9.2g .. %-9.2g  %6.2f s  %6.2f s  %-19.1e  %-19.1e\n', w, bottom, top, ...
            mean(tt(:, 1)), mean(tt(:, 2)), e(1), e(2));
    rows(end + 1, :) = [w, bottom, top, mean(tt(:, 1)), mean(tt(:, 2)), e];
  end
end
