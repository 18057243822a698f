function varargout = gaussgrid_demo(png, n)
%GAUSSGRID_DEMO  Image reconstruction from golden-angle radial samples.
%
%   gaussgrid_demo             128 x 128 case, picture build/demo/gaussgrid_demo.png
%   gaussgrid_demo(png)        the picture goes to the file png
%   gaussgrid_demo(png, n)     an n x n image (n >= 2, odd or even)
%   r = gaussgrid_demo(...)    also returns the printed figures
%
%   Builds an analytic phantom (ten ellipses), takes its spectrum at the
%   points of golden-angle radial spokes with nufft2_forward, and
%   reconstructs it twice: by density-compensated gridding (one
%   nufft2_adjoint) and by conjugate gradients on the normal equations,
%   which use both transforms.  Prints the relative errors, each
%   transform's error against the direct sum on a subset, and the time of
%   each step, and writes one PNG: image, gridding, CG, error of CG.
  if nargin < 1 || isempty(png)
    root = fileparts(fileparts(mfilename('fullpath')));
    png = fullfile(root, 'build', 'demo', 'gaussgrid_demo.png');
  end
  if nargin < 2
    n = 128;
  end
  iterations = 10;

  tic;
  img = phantom_image(n);
  % Golden-angle radial spokes through the centre of the spectrum, 2n
  % points each, half a frequency unit apart; enough spokes for full
  % angular sampling at the edge.
  spokes = round(pi / 2 * n);
  rho = ((0:2*n-1)' - n) / 2;
  theta = (0:spokes-1) * pi * (sqrt(5) - 1) / 2;
  xi1 = rho * cos(theta);            % with the columns (x)
  xi2 = rho * sin(theta);            % with the rows (y)
  % Density compensation: the spectrum area each point stands for, |rho|
  % times the radial step 0.5 times the angular step pi/spokes; the centre
  % point's disc of radius 0.25 is shared by all spokes.
  dcf = abs(rho) * 0.5 * (pi / spokes) * ones(1, spokes);
  dcf(rho == 0, :) = pi * 0.25^2 / spokes;
  K = numel(xi1);
  fprintf('%d x %d phantom, %d golden-angle spokes x %d points = %d samples\n', ...
          n, n, spokes, 2 * n, K);
  fprintf('  %-46s %6.2f s\n', 'phantom and sample points', toc);

  tic;
  t = nufft2_forward(xi1, xi2, img);
  r.time_forward = toc;
  fprintf('  %-46s %6.2f s\n', 'spectrum at the samples (nufft2_forward)', r.time_forward);

  tic;
  d = dcf(:) .* t;
  gridded = nufft2_adjoint(xi1, xi2, d, n, n);
  r.time_gridding = toc;
  r.gridding_error = relative_error(gridded, img);
  fprintf('  %-46s %6.2f s   error %5.2f %%\n', 'gridding reconstruction (nufft2_adjoint)', ...
          r.time_gridding, 100 * r.gridding_error);

  % Conjugate gradients on E x = gridded, E x = adjoint(dcf .* forward(x)):
  % the weighted normal equations, Hermitian and positive semi-definite;
  % started from zero, the first step is a scaled gridding reconstruction.
  tic;
  normal = @(x) nufft2_adjoint(xi1, xi2, dcf(:) .* nufft2_forward(xi1, xi2, x), n, n);
  x = zeros(n);
  res = gridded;
  p = res;
  rr = real(res(:)' * res(:));
  for it = 1:iterations
    q = normal(p);
    alpha = rr / real(p(:)' * q(:));
    x = x + alpha * p;
    res = res - alpha * q;
    rr_next = real(res(:)' * res(:));
    p = res + (rr_next / rr) * p;
    rr = rr_next;
  end
  r.time_cg = toc;
  r.cg_error = relative_error(x, img);
  fprintf('  %-46s %6.2f s   error %5.2f %%\n', ...
          sprintf('%d conjugate-gradient steps (both transforms)', iterations), ...
          r.time_cg, 100 * r.cg_error);

  % Each transform against its direct sum, on a subset; the frequencies of
  % row r and column c (from 0) are r - floor(n/2) and c - floor(n/2).
  tic;
  [ii, jj] = meshgrid((0:n-1) - floor(n/2), (0:n-1) - floor(n/2));
  sub = round(linspace(1, K, 200));
  e = zeros(200, 1);
  for s = 1:200
    e(s) = sum(sum(img .* exp(-2i * pi * (jj * xi2(sub(s)) + ii * xi1(sub(s))) / n)));
  end
  r.forward_error = max(abs(t(sub) - e)) / max(abs(e));
  pix = round(linspace(1, n * n, 50));
  e = zeros(50, 1);
  for s = 1:50
    e(s) = sum(d .* exp(2i * pi * (jj(pix(s)) * xi2(:) + ii(pix(s)) * xi1(:)) / n)) / n^2;
  end
  r.adjoint_error = max(abs(gridded(pix(:)) - e)) / max(abs(gridded(:)));
  fprintf('  %-46s %6.2f s   nufft2_forward %.1e (200 samples),\n%74s %.1e (50 pixels)\n', ...
          'direct sums on a subset', toc, r.forward_error, 'nufft2_adjoint', r.adjoint_error);

  tic;
  folder = fileparts(png);
  if ~isempty(folder) && ~exist(folder, 'dir')
    mkdir(folder);
  end
  % The image and the two reconstructions on one colour scale, the error
  % on its own.
  panels = {img, 'image';
            real(gridded), sprintf('gridding: error %.1f %%', 100 * r.gridding_error);
            real(x), sprintf('CG, %d steps: error %.1f %%', iterations, 100 * r.cg_error);
            abs(x - img), 'error of CG (own scale)'};
  draw(panels, [min(img(:)), max(img(:))], png);
  r.png = png;
  fprintf('  %-46s %6.2f s   %s\n', 'picture: image, gridding, CG, error of CG', toc, png);
  fprintf(['errors: reconstructions against the image (2-norm), transforms against\n' ...
           'the direct sum (largest deviation over the largest value)\n']);
  if nargout > 0
    varargout{1} = r;
  end
end

function f = phantom_image(n)
% Ten ellipses (value, half-axes a and b, centre x0 and y0, angle in
% degrees) on [-1, 1]^2, sampled at the pixel centres; y points up.
  E = [ 1   .69   .92    0     0      0
       -.8  .6624 .874   0    -.0184  0
       -.2  .11   .31    .22   0    -18
       -.2  .16   .41   -.22   0     18
        .1  .21   .25    0     .35    0
        .1  .046  .046   0     .1     0
        .1  .046  .046   0    -.1     0
        .1  .046  .023  -.08  -.605   0
        .1  .023  .023   0    -.606   0
        .1  .023  .046   .06  -.605   0];
  c = ((0:n-1) - n/2 + 0.5) / (n/2);
  [x, y] = meshgrid(c, -c);
  f = zeros(n);
  for e = 1:size(E, 1)
    phi = E(e, 6) * pi / 180;
    u = (x - E(e, 4)) * cos(phi) + (y - E(e, 5)) * sin(phi);
    v = -(x - E(e, 4)) * sin(phi) + (y - E(e, 5)) * cos(phi);
    f = f + E(e, 1) * ((u / E(e, 2)).^2 + (v / E(e, 3)).^2 <= 1);
  end
end

function e = relative_error(x, ref)
  e = norm(x(:) - ref(:)) / norm(ref(:));
end

function draw(panels, shared, png)
% The panels in a 2 x 2 layout, each with its title and colour bar: the
% first three on the colour scale `shared`, the last on its own; drawn by
% Octave's graphics off screen and printed to png.
  warning('off', 'Octave:gnuplot-graphics');
  warning('off', 'print:nogs');
  if ! any(strcmp(graphics_toolkit(), {'qt', 'fltk'}))
    graphics_toolkit('gnuplot');
  end
  h = figure('visible', 'off', 'position', [0 0 1100 1000]);
  colormap(gray);
  % left, bottom of each panel; width and height in figure units
  corners = [0.02 0.51; 0.51 0.51; 0.02 0.02; 0.51 0.02];
  for k = 1:size(panels, 1)
    axes('position', [corners(k, :), 0.42, 0.44]);
    imagesc(panels{k, 1});
    axis image off;
    if k < 4
      caxis(shared);
    end
    colorbar;
    title(panels{k, 2}, 'fontsize', 13);
  end
  print(h, png, '-dpngcairo', '-r100');
  close(h);
end
